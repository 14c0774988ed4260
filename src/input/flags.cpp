#include "input/flags.h"

#include "core/clock.h"

namespace purrlin::input {

void reconnect_input_channels(SourceFlags& source, HidFlags& hid) {
  source.input_generation.fetch_add(1);
  hid.restart.store(true);
}

bool input_within_ms(const ConsumerFlags& flags, uint64_t limit_ms) {
  return clock::input_within_ms(limit_ms, clock::clock_ms(), flags.last_input_ms.load());
}

}  // namespace purrlin::input
