// The popups "menu" (the settings page) and "wardrobe" as desktop objects: where they open beside
// the cat or under the tray icon, showing, dismissal when the menu loses the focus, hiding, and
// the release of a hidden popup's web view after a while.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "platform/shell.h"
#include "window/placement.h"
#include "window/windows.h"

namespace purrlin::window {

inline constexpr int MENU_WIDTH = 298;
inline constexpr double MENU_MIN_HEIGHT = 360;
inline constexpr double MENU_MAX_HEIGHT = 608;
// A focus loss this soon after opening is the opening click itself, not the user leaving.
inline constexpr std::chrono::milliseconds MENU_BLUR_GRACE{360};
inline constexpr std::chrono::seconds POPUP_RELEASE_DELAY{10};
inline constexpr std::chrono::milliseconds POPUP_TRIM_DELAY{250};

// The horizontal extent of the visible cat inside the pet window, logical points from its left.
struct VisualBounds {
  double left = 0, right = 0;
};
// [left, right] or {"left": .., "right": ..}; null gives nothing.
std::optional<VisualBounds> visual_bounds_from_json(const std::string& json_text);

struct PopupGeometry {
  double width = MENU_WIDTH;  // logical
  double height = 0;          // logical
  int32_t x = 0, y = 0;       // physical top-left
  int32_t physical_width = 1, physical_height = 1;
};

// What the popup's place beside the cat is worked out from, all in device pixels (top-left).
struct PopupInputs {
  Rect pet;  // the pet window's outer rectangle
  double scale = 1;
  double inset_top = 0, inset_left = 0, inset_right = 0;  // speech-bubble room
  std::optional<double> base_width;                       // while a stage widens the window
  std::optional<Rect> work_area;                          // of the pet's monitor
  std::optional<VisualBounds> bounds;
  bool fishing = false;
};
// Left of the cat, else right of it (bottoms aligned), else centred above it, else over the pet.
PopupGeometry popup_geometry(const PopupInputs& in);
// The inputs from the live pet window (none without it).
std::optional<PopupInputs> popup_inputs(Windows& w, std::optional<VisualBounds> bounds,
                                        bool fishing);

// The frame under a tray anchor (flipped logical points), in the visible frame of its screen.
Rect tray_popup_frame(const Rect& frame, const Rect& visible, double ax, double ay);

platform::WindowConfig menu_window_config(double height);

struct MenuOrigin {
  bool tray = false;
  std::optional<std::pair<int32_t, int32_t>> anchor;  // the tray's point, flipped logical
  std::optional<VisualBounds> bounds;
  bool fishing = false;
};
// Opens the menu window (reusing it when it exists). Fails with "menu_geometry returned None"
// without a pet to open beside, or with the shell's text when the window cannot be built.
std::expected<void, std::string> show_menu_window(Windows& w, const MenuOrigin& origin);
void hide_menu_window(Windows& w);
void dismiss_menu_window(Windows& w);
void hide_wardrobe_window(Windows& w);

platform::WindowConfig wardrobe_window_config(double height);
// Opens the wardrobe beside the cat (hiding the menu; reusing the window when it exists) and emits
// "nilo-wardrobe-opened". Fails with "wardrobe_geometry returned None" without a pet to open
// beside, or with the shell's text when the window cannot be built. A second opening while the
// window is being built does nothing.
std::expected<void, std::string> show_wardrobe_window(Windows& w,
                                                      std::optional<VisualBounds> bounds);
// After the pet was resized: the shown popups beside it take their places beside the new pet,
// the menu only when it was not opened at the tray icon.
void move_popups_with_pet(Windows& w, bool fishing);

// Main thread, after a focus loss: hides the wardrobe unless it is kept open, just opened, or
// has the focus again.
void close_wardrobe_if_unfocused(Windows& w);

// The body of a release timer: destroys the hidden popup when it was neither reopened nor is
// being built since generation `g`; whether it did.
bool release_menu_if_due(Windows& w, uint64_t g);
bool release_wardrobe_if_due(Windows& w, uint64_t g);

}  // namespace purrlin::window
