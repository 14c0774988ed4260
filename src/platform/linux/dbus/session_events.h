// Session events carried on the buses: logind's sleep, lock and session switches on the system
// bus, the screen saver on the session bus. Either bus may be missing (containers, CI): the events
// it would carry then never come.
#pragma once

#include <functional>

#include "platform/desktop.h"

namespace purrlin::platform::gtk {

// Subscribes for the life of the process; `fire` runs on the main thread.
void watch_session_buses(std::function<void(SessionEvent)> fire);

}  // namespace purrlin::platform::gtk
