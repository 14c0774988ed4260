#include "window/placement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace purrlin::window {

namespace {

constexpr double VISIBLE_SHARE = 0.45;
constexpr double VISIBLE_FLOOR = 48;
constexpr double TIE = 1e-6;

bool usable_frame(const Rect& f) {
  return std::isfinite(f.x) && std::isfinite(f.y) && std::isfinite(f.width) && f.width > 0 &&
         f.height > 0;
}

double distance_to_interval(double v, double lo, double hi) {
  if (v < lo) return lo - v;
  if (v > hi) return v - hi;
  return 0;
}

// std::clamp with a bound order that never asserts: the upper bound wins a conflict.
double clamp(double v, double lo, double hi) {
  return std::min(std::max(v, lo), hi);
}

}  // namespace

int32_t round_i32(double v) {
  if (std::isnan(v)) return 0;
  double r = std::round(v);
  if (r <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (r >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return int32_t(r);
}

Flip flip_of(const std::vector<platform::Screen>& screens) {
  if (screens.empty()) return {};
  const auto& p = screens.front().frame;
  return {p.x, p.y + p.height};
}

Rect to_flipped(const Rect& r, const Flip& f) {
  return {r.x - f.left, f.bottom - (r.y + r.height), r.width, r.height};
}

Rect from_flipped(const Rect& r, const Flip& f) {
  return {r.x + f.left, f.bottom - (r.y + r.height), r.width, r.height};
}

std::vector<ScreenFrames> screen_frames(const std::vector<platform::Screen>& screens) {
  Flip f = flip_of(screens);
  std::vector<ScreenFrames> out;
  out.reserve(screens.size());
  for (auto& s : screens) {
    out.push_back({to_flipped(s.frame, f), to_flipped(s.visible, f), s.scale > 1 ? s.scale : 1});
  }
  return out;
}

std::vector<DisplayInfo> list_displays(const std::vector<platform::Screen>& screens) {
  Flip f = flip_of(screens);
  std::vector<DisplayInfo> out;
  out.reserve(screens.size());
  for (auto& s : screens) out.push_back({s.id, s.name, to_flipped(s.visible, f)});
  return out;
}

std::optional<DisplayInfo> find_display(const std::vector<DisplayInfo>& displays,
                                        const std::optional<std::string>& id) {
  if (displays.empty()) return std::nullopt;
  if (id) {
    for (auto& d : displays) {
      if (d.id == *id) return d;
    }
  }
  return displays.front();
}

Point display_corner_origin(const Rect& vf, double w, double h) {
  (void)h;
  double right = vf.x + vf.width - w - CORNER_INSET_RIGHT;
  double x = std::isnan(vf.x) ? right : std::max(vf.x, right);
  return {x, vf.y + CORNER_INSET_BOTTOM};
}

Rect clamp_to_screens(const Rect& rect, const std::vector<ScreenFrames>& screens) {
  double w = std::isfinite(rect.width) && rect.width >= 1 ? rect.width : DEFAULT_PET_WIDTH;
  double h = std::isfinite(rect.height) && rect.height >= 1 ? rect.height : DEFAULT_PET_HEIGHT;
  double x = rect.x, y = rect.y;
  if (screens.empty()) return {std::isfinite(x) ? x : 0, std::isfinite(y) ? y : 0, w, h};
  auto home = [&] {
    Point p = display_corner_origin(screens.front().visibleFrame, w, h);
    return Rect{p.x, p.y, w, h};
  };
  if (!std::isfinite(x) || !std::isfinite(y)) return home();

  double need_w = std::min(w, std::max(VISIBLE_FLOOR, VISIBLE_SHARE * w));
  double need_h = std::min(h, std::max(VISIBLE_FLOOR, VISIBLE_SHARE * h));
  for (auto& s : screens) {
    const auto& f = s.frame;
    if (!usable_frame(f)) continue;
    double ow = std::min(x + w, f.x + f.width) - std::max(x, f.x);
    double oh = std::min(y + h, f.y + f.height) - std::max(y, f.y);
    if (ow >= need_w && oh >= need_h) return {x, y, w, h};
  }

  double cx = x + w / 2, cy = y + h / 2;
  const ScreenFrames* best = nullptr;
  double best_d = 0, best_c = 0;
  for (auto& s : screens) {
    const auto& f = s.frame;
    if (!usable_frame(f)) continue;
    double d = std::hypot(distance_to_interval(cx, f.x, f.x + f.width),
                          distance_to_interval(cy, f.y, f.y + f.height));
    double c = std::hypot(cx - (f.x + f.width / 2), cy - (f.y + f.height / 2));
    bool take = !best || d < best_d - TIE || (std::fabs(d - best_d) <= TIE && c < best_c);
    if (take) {
      best = &s;
      best_d = d;
      best_c = c;
    }
  }
  if (!best || best_d > std::max(w, h)) return home();
  const auto& v = best->visibleFrame;
  return {clamp(x, v.x, std::max(v.x, v.x + v.width - w)),
          clamp(y, v.y, std::max(v.y, v.y + v.height - h)), w, h};
}

std::optional<ScreenFrames> screen_at_point(const std::vector<ScreenFrames>& screens, double x,
                                            double y) {
  for (auto& s : screens) {
    const auto& f = s.frame;
    if (x >= f.x && x < f.x + f.width && y >= f.y && y < f.y + f.height) return s;
  }
  for (auto& s : screens) {
    const auto& f = s.frame;
    if (x >= f.x && x <= f.x + f.width && y >= f.y && y <= f.y + f.height) return s;
  }
  const ScreenFrames* best = nullptr;
  double best_c = 0;
  for (auto& s : screens) {
    const auto& f = s.frame;
    double c = std::hypot(x - (f.x + f.width / 2), y - (f.y + f.height / 2));
    if (!best || c < best_c) {
      best = &s;
      best_c = c;
    }
  }
  if (!best) return std::nullopt;
  return *best;
}

Rect anchored_frame(const Rect& frame, std::string_view edge,
                    const std::vector<ScreenFrames>& screens, double nw, double nh) {
  nw = std::max(nw, 1.0);
  nh = std::max(nh, 1.0);
  const auto& [x, y, w, h] = frame;
  double nx = 0, ny = 0;
  if (edge == "left") {
    nx = x;
    ny = std::round(y + (h - nh) / 2);
  } else if (edge == "right") {
    nx = std::round(x + w - nw);
    ny = std::round(y + (h - nh) / 2);
  } else {
    nx = std::round(x + w - nw);
    ny = y;
  }
  if (edge == "none") {
    if (auto s = screen_at_point(screens, x + w / 2, y + h / 2)) {
      const auto& v = s->visibleFrame;
      double max_x = std::max(v.x, v.x + v.width - nw);
      double max_y = std::max(v.y, v.y + v.height - nh);
      if (nx < v.x || nx > max_x || ny < v.y || ny > max_y) {
        return {clamp(nx, v.x, max_x), clamp(ny, v.y, max_y), nw, nh};
      }
    }
  }
  return clamp_to_screens({nx, ny, nw, nh}, screens);
}

}  // namespace purrlin::window
