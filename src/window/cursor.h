// Where the cursor is relative to the cat, and what follows from it: whether the pet window takes
// the mouse or lets clicks through, whether the cat fades under the pointer, and how often to look.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A press on the cat while the window lets clicks through: a quick release is a tap, a move of 4
// points while held starts a drag. Positions in logical points.
class PressTracker {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Outcome { None, Tap, Drag };
  struct Step {
    Outcome outcome = Outcome::None;
    double x = 0, y = 0;  // where the button went down
  };
  // `may_start`: the window lets clicks through and no other window covers the cat at the pointer.
  Step step(bool left_down, bool over_cat, bool may_start, double x, double y,
            Clock::time_point now, bool drag_running);
  bool tracking() const { return press_.has_value(); }
  // Whether the button seen now would be a press that starts tracking.
  bool new_press(bool left_down) const { return left_down && !was_down_ && !press_; }
  // The button was not looked at: a button already held when it is seen again is no new press.
  void unseen() { was_down_ = true; }

 private:
  struct Press {
    double x, y;
    Clock::time_point at;
  };
  std::optional<Press> press_;
  bool was_down_ = false;
};

// Whether the pet steps back below the application in front: a remote-desktop client always; a game
// or, with `yieldOnFullscreen`, any application whose window covers its screen. Logical points.
struct YieldInputs {
  std::string bundle, name;
  bool ours = false;  // the application in front is this one
  bool game = false;
  bool fullscreen = false;                     // the window asks the desktop to cover its screen
  std::optional<std::array<double, 4>> frame;  // x, y, width, height
  std::vector<std::array<double, 4>> screens;
  bool yield_on_fullscreen = false;
};
bool fullscreen_yield(const YieldInputs& in);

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

// How long the keyboard, mouse and pen have been left alone, from the stamps of their last input
// (ms of the process clock, 0 = never, so idle since the start).
std::chrono::milliseconds input_idle(uint64_t now_ms, std::initializer_list<uint64_t> stamps);

}  // namespace purrlin::window
