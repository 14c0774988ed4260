#include "window/drag.h"

#include <algorithm>
#include <cmath>

namespace purrlin::window {

namespace {

constexpr double CORNER = 120;
constexpr int32_t NEAR_EDGE = 8;
constexpr auto DWELL = std::chrono::milliseconds(200);

double clamp(double v, double lo, double hi) {
  return std::min(std::max(v, lo), hi);
}

}  // namespace

DragLimits drag_limits(const std::vector<ScreenFrames>& screens, const Rect& window) {
  double ux0 = 0, uy0 = 0, ux1 = 0, uy1 = 0;
  bool any = false;
  for (auto& s : screens) {
    const auto& f = s.frame;
    double w = std::max(f.width, 0.0), h = std::max(f.height, 0.0);
    if (!any) {
      ux0 = f.x, uy0 = f.y, ux1 = f.x + w, uy1 = f.y + h;
      any = true;
    } else {
      ux0 = std::min(ux0, f.x), uy0 = std::min(uy0, f.y);
      ux1 = std::max(ux1, f.x + w), uy1 = std::max(uy1, f.y + h);
    }
  }
  double w = std::max(window.width, 1.0), h = std::max(window.height, 1.0);
  DragLimits l;
  l.minX = ux0 - std::round(0.28 * w);
  l.maxX = std::max(l.minX, ux0 + std::max(ux1 - ux0, 320.0) - w + std::round(0.28 * w));
  l.minY = uy0 + std::round(0.68 * h) - h;
  l.maxY = std::max(l.minY, uy0 + std::max(uy1 - uy0, 240.0) - h + std::round(0.17 * h));
  return l;
}

Rect drag_fallback_area(const DragLimits& l, const Rect& window) {
  return {l.minX, l.minY, std::max(l.maxX - l.minX + window.width, 320.0),
          std::max(l.maxY - l.minY + window.height, 240.0)};
}

EdgeThresholds edge_thresholds(double window_width) {
  EdgeThresholds t;
  t.width = round_i32(window_width);
  t.large = round_i32(0.24 * t.width);
  t.small = std::min(round_i32(0.08 * t.width), t.large);
  return t;
}

std::string candidate_edge(const std::vector<ScreenFrames>& screens, const Rect& fallback,
                           Point cursor, double window_left, const EdgeThresholds& t,
                           bool fishing) {
  if (fishing) return "none";
  Rect area = fallback;
  if (!screens.empty()) {
    // The first screen holding the point, else the nearest centre (the earlier wins a tie).
    const ScreenFrames* at = nullptr;
    for (auto& s : screens) {
      const auto& f = s.frame;
      if (cursor.x >= f.x && cursor.x < f.x + f.width && cursor.y >= f.y &&
          cursor.y < f.y + f.height) {
        at = &s;
        break;
      }
    }
    if (!at) {
      double best = 0;
      for (auto& s : screens) {
        const auto& f = s.frame;
        double d = std::hypot(cursor.x - (f.x + f.width / 2), cursor.y - (f.y + f.height / 2));
        if (!at || d < best) {
          at = &s;
          best = d;
        }
      }
    }
    area = at->visibleFrame;
  }
  int32_t X = round_i32(cursor.x), Y = round_i32(cursor.y);
  int32_t A = round_i32(area.x), R = A + round_i32(area.width);
  int32_t B = round_i32(area.y), T = B + round_i32(area.height);
  int32_t L = round_i32(window_left);
  bool near_side = X - A < CORNER || R - X < CORNER;
  bool near_end = Y - B < CORNER || T - Y < CORNER;
  if (near_side && near_end) return "none";
  if (A - L >= (X <= A + NEAR_EDGE ? t.small : t.large)) return "left";
  if (L + t.width - R >= (X >= R - NEAR_EDGE ? t.small : t.large)) return "right";
  return "none";
}

std::optional<std::string> PeekPreview::step(const std::string& candidate_in,
                                             Clock::time_point now) {
  std::string candidate = candidate_in;
  if (origin_ != "none") {
    if (candidate == "none") origin_ = "none";
    if (candidate == origin_) candidate = "none";
  }
  if (candidate == "none") {
    pending_ = "none";
    if (shown_ == "none") return std::nullopt;
    shown_ = "none";
    return shown_;
  }
  if (candidate != pending_) {
    pending_ = candidate;
    since_ = now;
  }
  if (candidate != shown_ && now - since_ >= DWELL) {
    shown_ = candidate;
    return shown_;
  }
  return std::nullopt;
}

std::optional<Point> peek_origin(const std::vector<ScreenFrames>& screens, const Rect& window,
                                 const std::string& edge) {
  if (edge != "left" && edge != "right") return std::nullopt;
  auto s = screen_at_point(screens, window.x + window.width / 2, window.y + window.height / 2);
  if (!s) return std::nullopt;
  const auto& v = s->visibleFrame;
  double y = clamp(window.y, v.y, std::max(v.y + v.height - window.height, v.y));
  double x = edge == "left" ? v.x : v.x + v.width - window.width;
  return Point{x, y};
}

}  // namespace purrlin::window
