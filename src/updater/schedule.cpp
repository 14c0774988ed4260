#include "updater/schedule.h"

#include <algorithm>
#include <thread>

namespace purrlin::updater {

namespace {

using std::chrono::seconds;

constexpr seconds FIRST_DELAY{8};
constexpr seconds MAX_NAP{60};
constexpr uint64_t BEFORE_EPOCH_SEED = 0x9e3779b97f4a7c15ull;

int64_t wall_seconds(const SchedulerClock& clock) {
  auto t = clock.wall();
  return t ? std::chrono::duration_cast<seconds>(*t).count() : 0;
}

}  // namespace

SchedulerClock system_scheduler_clock() {
  return {.wall = []() -> std::optional<std::chrono::nanoseconds> {
            auto t = std::chrono::system_clock::now().time_since_epoch();
            if (t.count() < 0) return std::nullopt;
            return std::chrono::duration_cast<std::chrono::nanoseconds>(t);
          },
          .sleep = [](seconds s) { std::this_thread::sleep_for(s); }};
}

uint64_t seed_state(std::optional<std::chrono::nanoseconds> since_epoch, uint64_t pid) {
  uint64_t base = since_epoch ? static_cast<uint64_t>(since_epoch->count()) : BEFORE_EPOCH_SEED;
  return base ^ (pid * 0x517cc1b727220a95ull);
}

uint64_t advance_state(uint64_t state) {
  return state * 0x5851f42d4c957f2dull + 0x14057b7ef767814full;
}

seconds wait_for_state(uint64_t state) {
  return seconds(1620 + static_cast<int64_t>((state >> 16) % 361));
}

void sleep_through(seconds wait, const SchedulerClock& clock,
                   const std::function<bool()>& stopping) {
  const int64_t start = wall_seconds(clock);
  seconds napped{0};
  while (napped < wait && !stopping()) {
    seconds nap = std::min(MAX_NAP, wait - napped);
    clock.sleep(nap);
    napped += nap;
    if (wall_seconds(clock) - start >= wait.count()) break;
  }
}

bool OncePerVersion::should_announce(const UpdateInfo& info) {
  if (!info.has_update || last_ == info.latest_version) return false;
  last_ = info.latest_version;
  return true;
}

void PeriodicCheck::run() const {
  sleep_through(FIRST_DELAY, clock, stopping);
  uint64_t state = seed_state(clock.wall(), pid);
  OncePerVersion once;
  while (!stopping()) {
    if (auto info = check(); info && once.should_announce(*info)) announce(*info);
    state = advance_state(state);
    sleep_through(wait_for_state(state), clock, stopping);
  }
}

}  // namespace purrlin::updater
