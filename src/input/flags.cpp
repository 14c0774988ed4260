#include "input/flags.h"

namespace purrlin::input {

void reconnect_input_channels(InputFlags& flags) {
  flags.input_generation.fetch_add(1);
  flags.hid_restart.store(true);
}

}  // namespace purrlin::input
