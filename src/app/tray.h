// The tray icon: its tooltip, and a click on it opening or closing the menu window under it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace purrlin::app {

inline constexpr std::string_view TRAY_ID = "nilo-tray";
// The embedded 64 x 64 RGBA icon.
std::string_view tray_icon_png();

// "Purrlin", or "Purrlin (<paused text>)" while the pause guard is on.
std::string tray_tooltip_text(std::string_view language, bool paused);

// ---- clicks ----
struct TrayIconRect {
  double x = 0, y = 0, width = 0, height = 0;
  bool physical = true;  // device pixels from the top-left of the main screen
};

// What the anchor is worked out from: the mouse in global points (origin bottom-left of the main
// screen, y up), the main screen's height and the scale factor at the mouse when known.
struct AnchorInputs {
  double mouse_x = 0, mouse_y = 0;
  std::optional<double> main_height;
  std::optional<double> scale;
  std::optional<TrayIconRect> rect;
};
inline constexpr double TRAY_FALLBACK_SCREEN_HEIGHT = 900.0;
inline constexpr double TRAY_RECT_TRUST_POINTS = 96.0;
using Anchor = std::pair<int32_t, int32_t>;
// The icon's horizontal centre and bottom edge when its rectangle is believable, else the mouse.
std::optional<Anchor> tray_anchor(const AnchorInputs& in);

// ---- the menu window toggle ----
inline constexpr std::chrono::milliseconds TRAY_REOPEN_GUARD{320};
struct MenuToggleView {
  bool menu_open;
  bool menu_from_tray;
  std::chrono::steady_clock::duration since_hidden;
};
enum class MenuToggle { Hide, Ignore, Show };
// A click right after the menu hid itself (it lost the focus to that very click) is ignored.
MenuToggle decide_menu_toggle(const MenuToggleView& v);

}  // namespace purrlin::app
