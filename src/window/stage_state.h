// The window subsystem's two managed states: the hand-over stage and the speech-bubble headroom.
// Start-up creates them before AppState; the headroom's operations are in bubble_headroom.h.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

namespace purrlin::window {

struct StageBounds {
  double baseWidth = 0, baseHeight = 0, width = 0, height = 0, offsetX = 0, offsetY = 0;
};

struct HandoverStage {
  std::mutex m;
  bool active = false;
  std::optional<StageBounds> bounds;
  std::optional<uint64_t> activeStageId;
  uint64_t lastRequestedId = 0;
};

// Whether the stage widens the pet window now: the bubbles then get no room at the sides.
inline bool stage_active(HandoverStage& s) {
  std::lock_guard lock(s.m);
  return s.active;
}

// The headroom above the cat: the command's answer and the "nilo-bubble-headroom-sync" payload.
struct BubbleInsetsLog {
  double top = 0, left = 0, right = 0;   // logical points
  double baseWidth = 0, baseHeight = 0;  // the cat's area without the insets
  uint64_t epoch = 0;
  bool stale = false;
};

struct BubbleHeadroom {
  std::mutex m;
  uint64_t epoch = 0;
  BubbleInsetsLog last;
  int32_t px_top = 0, px_left = 0, px_right = 0;  // `last` in device pixels
};

}  // namespace purrlin::window
