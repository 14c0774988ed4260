// Where the cursor is relative to the cat, and what follows from it: whether the pet window takes
// the mouse or lets clicks through, whether the cat fades under the pointer, and how often to look.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace purrlin::window {

// The report the pet page gets ("nilo-cursor" / __niloDispatchCursor).
struct WindowCursorInfo {
  double relX = 0, relY = 0;
  bool insideWindow = false, overCat = false, altOverride = false, hoverFade = false;
  bool operator==(const WindowCursorInfo&) const = default;
};
std::string cursor_info_json(const WindowCursorInfo& c);

struct CatHit {
  bool over_cat = false, over_body = false;
};
// The cat's shape in the window, by layout and the edge it peeks from; relX/relY in its box.
CatHit cat_hit_test(std::string_view layout, std::string_view edge, double x, double y);

// The tail picker's areas, fractions of the pet stage: [x0, y0, x1, y1] each.
using FracRect = std::array<double, 4>;
struct TailPickerAreas {
  FracRect toolbar, keyboard, closeButton;
};
// The "bounds" of set_tail_picker_bounds, from its JSON text (an object or an array of three).
std::optional<TailPickerAreas> tail_picker_areas(const std::string& json_text);
bool tail_picker_hit(const TailPickerAreas& a, double x, double y);

// The relative cursor of a sprite character: its box is the sprite's share of the window, at the
// bottom right. `window_w/h` are in points.
struct RelPoint {
  double x = 0, y = 0;
};
RelPoint sprite_relative(RelPoint rel, double base_w, double base_h, double scale, double window_w,
                         double window_h);

enum class HoverFadeMode { Off, Ctrl, Locked };
HoverFadeMode hover_fade_mode(std::string_view text);
bool hover_fade(HoverFadeMode mode, bool over_cat, bool picker_areas, bool alt_override,
                bool ctrl_down, bool click_through_locked);

struct MouseInputs {
  bool over_cat = false;
  bool over_picker = false;
  bool in_banner = false;
  bool native_drag = false;
  bool alt_override = false;
  bool hover_fade = false;
  // The page needs the whole window (its own menu, treat feeding, fishing).
  bool whole_window = false;
};
// Whether the window lets clicks through: everywhere but the cat, the picker's controls, the
// update banner, a running drag, a held Alt and the page's own full-window modes; a fading cat
// lets them through too.
bool ignores_mouse(const MouseInputs& in);
// The band at the top of the cat box kept for the update banner, as a share of the box.
double banner_band(double banner_height_px, double box_height_px);

struct PeriodInputs {
  bool near_window = false;  // within the window grown by 15 % on each side
  bool busy = false;         // a drag, a popup, the picker, Alt or a fade
  bool tracking_press = false;
  bool no_frame = false;
  bool displays_asleep = false;
  bool heavy_app = false;  // a game or a GPU-heavy application in front
  std::optional<std::chrono::milliseconds> idle;
};
std::chrono::milliseconds loop_period(const PeriodInputs& in);

}  // namespace purrlin::window
