#include "window/cursor.h"

#include <algorithm>
#include <cmath>

#include "core/json.h"
#include "window/foreground.h"

namespace purrlin::window {

namespace {

struct Shape {
  std::string_view layout;
  double cx, rx;
  FracRect a, b;  // x0, x1, y0, y1
};
constexpr Shape SHAPES[] = {
    {"108", 0.51, 0.21, {0.6, 0.92, 0.38, 0.75}, {0.04, 0.96, 0.65, 0.95}},
    {"98", 0.495, 0.23, {0.6, 0.94, 0.38, 0.75}, {0.05, 0.96, 0.65, 0.94}},
};
constexpr Shape OTHER = {"", 0.48, 0.25, {0.6, 0.96, 0.38, 0.75}, {0.06, 0.95, 0.65, 0.94}};

bool in_box(const FracRect& r, double x, double y) {
  return x >= r[0] && x <= r[1] && y >= r[2] && y <= r[3];
}

bool in_ellipse(double x, double y, double cx, double cy, double rx, double ry) {
  double dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy <= 1;
}

std::optional<FracRect> frac_rect(const json::Value& v) {
  if (!v.is_array() || v.size() != 4) return std::nullopt;
  FracRect r{};
  for (size_t i = 0; i < 4; ++i) {
    if (!v[i].is_number()) return std::nullopt;
    r[i] = v[i].get<double>();
  }
  return r;
}

}  // namespace

std::string cursor_info_json(const WindowCursorInfo& c) {
  json::Ordered o = json::Ordered::object();
  o["relX"] = c.relX;
  o["relY"] = c.relY;
  o["insideWindow"] = c.insideWindow;
  o["overCat"] = c.overCat;
  o["altOverride"] = c.altOverride;
  o["hoverFade"] = c.hoverFade;
  return json::write_compact(o);
}

CatHit cat_hit_test(std::string_view layout, std::string_view edge, double x, double y) {
  if (edge == "left" || edge == "right") {
    bool e = in_ellipse(x, y, edge == "left" ? 0.16 : 0.84, 0.5, 0.28, 0.34);
    return {e, e};
  }
  const Shape* s = &OTHER;
  for (auto& c : SHAPES) {
    if (c.layout == layout) s = &c;
  }
  bool body = in_ellipse(x, y, s->cx, 0.49, s->rx, 0.27);
  return {body || in_box(s->a, x, y) || in_box(s->b, x, y), body};
}

std::optional<TailPickerAreas> tail_picker_areas(const std::string& text) {
  auto v = json::parse_value(text).value_or(nullptr);
  std::optional<FracRect> t, k, c;
  if (v.is_object() && v.contains("toolbar") && v.contains("keyboard") &&
      v.contains("closeButton")) {
    t = frac_rect(v["toolbar"]);
    k = frac_rect(v["keyboard"]);
    c = frac_rect(v["closeButton"]);
  } else if (v.is_array() && v.size() == 3) {
    t = frac_rect(v[0]);
    k = frac_rect(v[1]);
    c = frac_rect(v[2]);
  }
  if (!t || !k || !c) return std::nullopt;
  return TailPickerAreas{*t, *k, *c};
}

bool tail_picker_hit(const TailPickerAreas& a, double x, double y) {
  auto in = [&](const FracRect& r) { return x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3]; };
  if (in(a.toolbar) || in(a.keyboard)) return true;
  const auto& c = a.closeButton;
  double rx = (c[2] - c[0]) / 2, ry = (c[3] - c[1]) / 2;
  if (!(rx > 0) || !(ry > 0)) return false;
  return in_ellipse(x, y, (c[0] + c[2]) / 2, (c[1] + c[3]) / 2, rx, ry);
}

RelPoint sprite_relative(RelPoint rel, double base_w, double base_h, double scale, double window_w,
                         double window_h) {
  double s = std::max(scale, 0.2);
  double w = std::clamp(base_w * s / std::max(window_w, 1.0), 0.05, 1.0);
  double h = std::clamp(base_h * s / std::max(window_h, 1.0), 0.05, 1.0);
  return {(rel.x - (1 - w)) / w, (rel.y - (1 - h)) / h};
}

HoverFadeMode hover_fade_mode(std::string_view text) {
  if (text == "ctrl") return HoverFadeMode::Ctrl;
  if (text == "locked") return HoverFadeMode::Locked;
  return HoverFadeMode::Off;
}

bool hover_fade(HoverFadeMode mode, bool over_cat, bool picker_areas, bool alt_override,
                bool ctrl_down, bool click_through_locked) {
  if (!over_cat || picker_areas || alt_override) return false;
  switch (mode) {
    case HoverFadeMode::Off:
      return false;
    case HoverFadeMode::Ctrl:
      return ctrl_down;
    case HoverFadeMode::Locked:
      return ctrl_down || click_through_locked;
  }
  return false;
}

bool ignores_mouse(const MouseInputs& in) {
  if (in.native_drag || in.alt_override || in.whole_window) return false;
  if (in.over_cat && in.hover_fade) return true;
  return !(in.over_cat || in.over_picker || in.in_banner);
}

double banner_band(double banner_height_px, double box_height_px) {
  double band = std::max(banner_height_px / std::max(box_height_px, 1.0), 0.19);
  return std::min(band, banner_height_px >= 55 ? 0.9 : 0.55);
}

std::chrono::milliseconds loop_period(const PeriodInputs& in) {
  using std::chrono::milliseconds;
  if (in.displays_asleep) return milliseconds(500);
  if (in.no_frame) return milliseconds(120);
  if (in.tracking_press) return milliseconds(12);
  if (in.near_window || in.busy) return milliseconds(25);
  if (in.idle && *in.idle >= std::chrono::seconds(30)) return milliseconds(300);
  if (in.idle && *in.idle >= std::chrono::seconds(3)) return milliseconds(180);
  return milliseconds(in.heavy_app ? 80 : 50);
}

std::chrono::milliseconds input_idle(uint64_t now_ms, std::initializer_list<uint64_t> stamps) {
  uint64_t last = std::max(stamps);
  return std::chrono::milliseconds(now_ms > last ? now_ms - last : 0);
}

namespace {

constexpr double TAP_TRAVEL = 4;  // points
constexpr auto TAP_WITHIN = std::chrono::milliseconds(320);
constexpr double COVER_SLACK = 4;  // points

}  // namespace

PressTracker::Step PressTracker::step(bool left_down, bool over_cat, bool may_start, double x,
                                      double y, Clock::time_point now, bool drag_running) {
  Step out;
  bool pressed = left_down && !was_down_;
  was_down_ = left_down;
  if (!press_) {
    if (pressed && over_cat && may_start) press_ = Press{x, y, now};
    return out;
  }
  out.x = press_->x;
  out.y = press_->y;
  bool travelled = std::fabs(x - press_->x) >= TAP_TRAVEL || std::fabs(y - press_->y) >= TAP_TRAVEL;
  if (!left_down) {
    if (!travelled && now - press_->at <= TAP_WITHIN) out.outcome = Outcome::Tap;
    press_.reset();
  } else if (travelled && !drag_running) {
    out.outcome = Outcome::Drag;
    press_.reset();
  }
  return out;
}

bool fullscreen_yield(const YieldInputs& in) {
  if (remote_desktop_client(in.bundle, in.name)) return true;
  if (in.ours || in.bundle.empty()) return false;
  bool covers = in.fullscreen;
  if (!covers && in.frame) {
    auto [x, y, w, h] = *in.frame;
    for (auto& [sx, sy, sw, sh] : in.screens) {
      if (std::fabs(x - sx) <= COVER_SLACK && std::fabs(y - sy) <= COVER_SLACK &&
          w >= sw - COVER_SLACK && h >= sh - COVER_SLACK)
        covers = true;
    }
  }
  return covers && (in.game || in.yield_on_fullscreen);
}

}  // namespace purrlin::window
