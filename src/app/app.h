// The application handle: what commands, listeners and threads are given to reach the desktop and
// the shared state.
#pragma once

#include "app/app_state.h"
#include "platform/platform.h"
#include "window/stage_state.h"

namespace purrlin::app {

struct App {
  platform::Platform& platform;
  AppState& state;
  window::HandoverStage& stage;
  window::BubbleHeadroom& headroom;

  platform::Shell& shell() const { return *platform.shell; }
  platform::Desktop& desktop() const { return *platform.desktop; }
};

}  // namespace purrlin::app
