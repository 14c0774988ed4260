// The window subsystem's two managed states: the hand-over stage and the speech-bubble headroom.
// Their operations land with the stage and headroom work; start-up creates them before AppState.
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

struct BubbleInsets {
  double top = 0, left = 0, right = 0;
};

struct BubbleHeadroom {
  std::mutex m;
  uint64_t epoch = 0;
  std::optional<BubbleInsets> last_log;
  BubbleInsets applied_px;
};

}  // namespace purrlin::window
