// Millisecond clocks and the time of the user's last input.
#pragma once

#include <cstdint>

namespace purrlin::clock {

// Wall clock in milliseconds since the Unix epoch; 0 when the clock reads before 1970.
uint64_t unix_time_ms();

// Process clock: milliseconds since its first call, plus 1, so 0 can mean "never".
// Monotonic; the origin is taken once even when several threads call it first together.
uint64_t clock_ms();

// Whether an input stamped `stamp` (a clock_ms() reading, 0 = never) is at most `limit_ms` old at
// `now`.
bool input_within_ms(uint64_t limit_ms, uint64_t now, uint64_t stamp);

}  // namespace purrlin::clock
