// The geometry of dragging the pet: how far it may leave the screens, which screen edge it would
// peek from when dropped, the dwell before that edge is shown, and where a peeking pet snaps to.
// Flipped logical points, as in window/placement.h.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "window/placement.h"

namespace purrlin::window {

struct DragLimits {
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
};
// At most 28 % of the window may leave the screens on the left or right, 32 % below, 17 % above.
DragLimits drag_limits(const std::vector<ScreenFrames>& screens, const Rect& window);
// The area a cursor off every screen is judged against.
Rect drag_fallback_area(const DragLimits& l, const Rect& window);

struct EdgeThresholds {
  int32_t width = 0, small = 0, large = 0;
};
EdgeThresholds edge_thresholds(double window_width);

// The edge the pet would peek from if dropped now: "left", "right" or "none".
std::string candidate_edge(const std::vector<ScreenFrames>& screens, const Rect& fallback,
                           Point cursor, double window_left, const EdgeThresholds& t, bool fishing);

// The preview shown while dragging: a candidate must stay 200 ms before it is shown; the edge
// the pet was lifted from is not offered again until the cursor has left its zone.
class PeekPreview {
 public:
  using Clock = std::chrono::steady_clock;
  explicit PeekPreview(std::string origin_edge) : origin_(std::move(origin_edge)) {}
  // The preview to announce now, when it changes.
  std::optional<std::string> step(const std::string& candidate, Clock::time_point now);

 private:
  std::string origin_;
  std::string pending_ = "none";
  std::string shown_ = "none";
  Clock::time_point since_{};
};

// Where a pet that peeks from `edge` stands: flush with that edge of the usable area of the
// screen under its centre, kept within it vertically.
std::optional<Point> peek_origin(const std::vector<ScreenFrames>& screens, const Rect& window,
                                 const std::string& edge);

}  // namespace purrlin::window
