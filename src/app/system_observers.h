// Connects the desktop's session events to the observers: the application in front, the session
// going away and coming back, and the pet left behind on another workspace.
#pragma once

#include <optional>
#include <vector>

#include "app/app.h"
#include "app/observers.h"
#include "platform/desktop.h"

namespace purrlin::app {

// What one desktop event means to the observers.
struct SessionReaction {
  std::optional<SleepNotice> sleep;
  bool reread_frontmost = false;
  bool workspace_changed = false;
};
SessionReaction session_reaction(platform::SessionEvent e);

// One desktop event, main thread.
void react_to_session_event(App& app, platform::SessionEvent e);

// Records the application in front and subscribes to the desktop's events; only the first call
// for the app does anything. Main thread.
void install_system_observers(App& app);

}  // namespace purrlin::app
