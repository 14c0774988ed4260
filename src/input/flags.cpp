#include "input/flags.h"

namespace purrlin::input {

InputFlags& flags() {
  static InputFlags f;
  return f;
}

void reconnect_input_channels() {
  flags().input_generation.fetch_add(1);
  flags().hid_restart.store(true);
}

}  // namespace purrlin::input
