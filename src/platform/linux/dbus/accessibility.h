// The other applications' accessibility tree over AT-SPI: which element has the keyboard focus,
// its role and labels. The toolkit in this process already talks AT-SPI on the main loop, so every
// call runs there too; the focus is followed through the tree's focus events.
#pragma once

#include <chrono>
#include <memory>

#include "platform/desktop.h"
#include "platform/event_loop.h"

namespace purrlin::platform::gtk {

// Without a session or accessibility bus the tree is unreachable, said once in the log, and asked
// again `retry_after` later: on a fresh session the bus may come up after the app.
std::unique_ptr<Accessibility> make_atspi_accessibility(
    EventLoop& loop, std::chrono::milliseconds retry_after = std::chrono::seconds(2));

}  // namespace purrlin::platform::gtk
