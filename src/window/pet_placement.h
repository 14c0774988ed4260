// Placing the pet window on the displays: at start, when shown, after a resize, a reload or a
// screen change; saving its position; the display selector and the tray's display items.
// Functions marked "main thread" do nothing useful elsewhere; the commands reach them through
// run_on_main_and_wait.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "window/placement.h"
#include "window/windows.h"

namespace purrlin::window {

struct PlacementResult {
  Point origin;          // flipped logical origin of the pet's frame
  int32_t x = 0, y = 0;  // physical top-left position
};

inline constexpr std::string_view DISPLAY_SUBMENU = "displays";
inline constexpr std::string_view DISPLAY_ITEM_PREFIX = "mac_display:";
inline constexpr std::string_view DISPLAY_ITEM_FREE = "mac_display_free";

// The pet's frame in flipped logical points (main thread).
std::optional<Rect> pet_frame(Windows& w);
// Whether placing the pet may bring it to the front: not while it is meant to stay hidden
// (pause guard, overlay hiding, hidden from the menu).
bool pet_may_come_forward(Windows& w);

std::optional<PlacementResult> resize_pet_window(Windows& w, std::string_view edge, int width,
                                                 int height);
std::optional<PlacementResult> place_pet_on_show(Windows& w, bool bring_to_front);
// The pet in the home corner of the display (the first when the id is unknown); nothing without a
// display or a window.
std::optional<PlacementResult> move_to_display_corner(Windows& w,
                                                      const std::optional<std::string>& display_id);
// Where the pet stands now.
std::optional<PlacementResult> current_placement(Windows& w);

struct StartPlacement {
  std::optional<std::string> display_id;
  std::optional<Point> saved_origin;                    // macOriginX / macOriginY
  std::optional<std::pair<int32_t, int32_t>> saved_xy;  // x / y
  std::optional<platform::Size> size;                   // the size just asked for
  bool bring_to_front = true;
};
// Precedence: the pinned display's corner, the saved origin, the saved physical position, the
// first display's corner. A result when the pet landed elsewhere than the settings said.
std::optional<PlacementResult> initial_pet_placement(Windows& w, const StartPlacement& p);

// Stores the result's positions in the settings.
void store_placement(Windows& w, const PlacementResult& r);

void save_pet_position(Windows& w);
void reset_pet_position(Windows& w);
void select_display(Windows& w, const std::optional<std::string>& display_id);
void apply_saved_origin_on_main(Windows& w);
void set_pet_origin(Windows& w, double x, double y);

// {"supported":true,"selectedId":...,"displays":[{"id","name","index","primary"}]}
std::string display_selector_state(Windows& w);
// The answer when the main thread does not answer in time: the stored id and no displays.
std::string display_selector_fallback(Windows& w);
void refresh_display_menu_items(Windows& w);
// The tray's texts for one display, counted from 1.
std::string display_item_label(std::string_view name, int index);

}  // namespace purrlin::window
