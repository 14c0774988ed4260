// Whether the accessibility bus answers, asked of the buses themselves within a bound. The AT-SPI
// library ends the process (a trap) when it finds no bus, and waits without a bound on one that
// does not answer, so it is only started once this check passes.
#pragma once

#include <chrono>
#include <string>

namespace purrlin::platform::gtk {

struct BusProbe {
  bool ok = false;
  std::string why;  // what is missing, for the log
};

// Finds the bus as the library does ($AT_SPI_BUS_ADDRESS, else the address the session bus's
// org.a11y.Bus gives, which may start it) and connects to it; never starts a session bus. Blocks
// the calling thread for at most `within`.
BusProbe probe_accessibility_bus(std::chrono::milliseconds within);

}  // namespace purrlin::platform::gtk
