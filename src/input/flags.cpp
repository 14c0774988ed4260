#include "input/flags.h"

#include <chrono>

namespace purrlin::input {

uint64_t clock_ms() {
  static const auto start = std::chrono::steady_clock::now();
  auto d = std::chrono::steady_clock::now() - start;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()) +
         1;
}

InputFlags& flags() {
  static InputFlags f;
  return f;
}

void reconnect_input_channels() {
  flags().input_generation.fetch_add(1);
}

}  // namespace purrlin::input
