// The other applications' accessibility tree over AT-SPI: which element has the keyboard focus,
// its role and labels. The toolkit in this process already talks AT-SPI on the main loop, so every
// call runs there too; the focus is followed through the tree's focus events.
#pragma once

#include <memory>

#include "platform/desktop.h"
#include "platform/event_loop.h"

namespace purrlin::platform::gtk {

std::unique_ptr<Accessibility> make_atspi_accessibility(EventLoop& loop);

}  // namespace purrlin::platform::gtk
