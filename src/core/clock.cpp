#include "core/clock.h"

#include <chrono>
#include <limits>

namespace purrlin::clock {

namespace {
uint64_t whole_ms(std::chrono::nanoseconds d) {
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(d);
  auto frac = d - secs;
  return static_cast<uint64_t>(secs.count()) * 1000 + static_cast<uint64_t>(frac.count()) / 1000000;
}
}  // namespace

uint64_t unix_time_ms() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  if (since.count() < 0) return 0;
  return whole_ms(std::chrono::duration_cast<std::chrono::nanoseconds>(since));
}

uint64_t clock_ms() {
  // A function-local static is initialised exactly once, also under concurrent first calls.
  static const auto origin = std::chrono::steady_clock::now();
  uint64_t ms = whole_ms(std::chrono::steady_clock::now() - origin);
  return ms == std::numeric_limits<uint64_t>::max() ? ms : ms + 1;
}

bool input_within_ms(uint64_t limit_ms, uint64_t now, uint64_t stamp) {
  if (stamp == 0) return false;
  uint64_t age = now > stamp ? now - stamp : 0;
  return age <= limit_ms;
}

}  // namespace purrlin::clock
