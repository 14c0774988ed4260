// Millisecond clocks and the time of the user's last input.
#pragma once

#include <atomic>
#include <cstdint>

namespace purrlin::clock {

// Wall clock in milliseconds since the Unix epoch; 0 when the clock reads before 1970.
uint64_t unix_time_ms();

// Process clock: milliseconds since its first call, plus 1, so 0 can mean "never".
// Monotonic; the origin is taken once even when several threads call it first together.
uint64_t clock_ms();

// The clock_ms() stamp of the most recent user input, 0 before the first one.
extern std::atomic<uint64_t> last_input_ms;

// Whether the last input is at most `limit_ms` old (false before any input).
bool input_within_ms(uint64_t limit_ms);
// The same test against given readings, for callers and tests that hold their own clock.
bool input_within_ms(uint64_t limit_ms, uint64_t now, uint64_t stamp);

}  // namespace purrlin::clock
