#include "app/tray.h"

#include <cmath>
#include <limits>

#include "app/i18n.h"

namespace purrlin::app {

std::string tray_tooltip_text(std::string_view language, bool paused) {
  if (paused) return "Purrlin (" + translate(language, "tray.pause_guard") + ")";
  return tray_tooltip(language);
}

namespace {
int32_t to_i32(double v) {
  if (std::isnan(v)) return 0;
  double r = std::round(v);  // halves away from zero
  if (r <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (r >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return int32_t(r);
}
}  // namespace

std::optional<Anchor> tray_anchor(const AnchorInputs& in) {
  if (!std::isfinite(in.mouse_x) || !std::isfinite(in.mouse_y)) return std::nullopt;
  double h = in.main_height.value_or(TRAY_FALLBACK_SCREEN_HEIGHT);
  double s = in.scale.value_or(1.0);
  double px = in.mouse_x, py = in.mouse_y;
  if (in.rect && in.rect->physical && in.rect->width != 0 && in.rect->height != 0) {
    const auto& r = *in.rect;
    double cx = r.x / s + r.width / (2 * s);
    double cy = h - (r.y / s + r.height / s);
    if (std::isfinite(cx) && std::isfinite(cy) &&
        std::fabs(cx - in.mouse_x) <= TRAY_RECT_TRUST_POINTS &&
        std::fabs(cy - in.mouse_y) <= TRAY_RECT_TRUST_POINTS) {
      px = cx;
      py = cy;
    }
  }
  return Anchor{to_i32(px), to_i32(py)};
}

MenuToggle decide_menu_toggle(const MenuToggleView& v) {
  if (v.menu_open) return MenuToggle::Hide;
  if (v.menu_from_tray && v.since_hidden < TRAY_REOPEN_GUARD) return MenuToggle::Ignore;
  return MenuToggle::Show;
}

}  // namespace purrlin::app
