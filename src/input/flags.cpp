#include "input/flags.h"

namespace purrlin::input {

InputFlags& flags() {
  static InputFlags f;
  return f;
}

void reconnect_input_channels() {
  flags().input_generation.fetch_add(1);
}

}  // namespace purrlin::input
