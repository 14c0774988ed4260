// The window manager's announcements on the root window: workspace switches and the active
// window. Main thread only.
#pragma once

#include <functional>

#include "platform/desktop.h"

namespace purrlin::platform::gtk {

// Reports WorkspaceChanged and AppActivated to `fire` for the life of the process.
void watch_root_window(std::function<void(SessionEvent)> fire);

}  // namespace purrlin::platform::gtk
