// The application handle: what commands, listeners and threads are given to reach the desktop and
// the shared state.
#pragma once

#include "app/app_state.h"
#include "app/idle_trim.h"
#include "app/instance.h"
#include "app/observers.h"
#include "platform/platform.h"
#include "window/stage_state.h"
#include "window/windows.h"

namespace purrlin::app {

struct InputPipeline;
struct OverlayParts;
struct UpdateServices;

struct App {
  platform::Platform& platform;
  AppState& state;
  window::Windows& windows;
  window::HandoverStage& stage;
  window::BubbleHeadroom& headroom;
  MemoryTrimmer& trimmer;
  DesktopWatch& watch;
  InstanceLock& instance_lock;
  InputPipeline& input;
  OverlayParts& overlay;
  UpdateServices& updates;

  platform::Shell& shell() const { return *platform.shell; }
  platform::Desktop& desktop() const { return *platform.desktop; }
};

}  // namespace purrlin::app
