// When the app checks by itself: 8 s after start, then every 27 to 33 minutes (a pseudo-random
// spread, so that many installations do not ask at the same moment), napping at most a minute at
// a time so that a wait that passed on the wall clock during a system sleep ends soon after waking.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "updater/manifest.h"

namespace purrlin::updater {

struct SchedulerClock {
  // Time since the Unix epoch; nothing when the clock lies before it.
  std::function<std::optional<std::chrono::nanoseconds>()> wall;
  std::function<void(std::chrono::seconds)> sleep;
};

SchedulerClock system_scheduler_clock();

uint64_t seed_state(std::optional<std::chrono::nanoseconds> since_epoch, uint64_t pid);
uint64_t advance_state(uint64_t state);
// 1620..1980 seconds from an advanced state.
std::chrono::seconds wait_for_state(uint64_t state);
// Naps of at most 60 s until they add up to `wait`, or until the wall clock shows it has passed;
// stops early when `stopping` says so.
void sleep_through(std::chrono::seconds wait, const SchedulerClock& clock,
                   const std::function<bool()>& stopping);

// Tells about each new version once per run.
class OncePerVersion {
 public:
  bool should_announce(const UpdateInfo& info);

 private:
  std::optional<std::string> last_;
};

struct PeriodicCheck {
  SchedulerClock clock;
  uint64_t pid = 0;
  std::function<std::expected<UpdateInfo, std::string>()> check;
  std::function<void(const UpdateInfo&)> announce;
  // The app is quitting: the thread ends.
  std::function<bool()> stopping = [] { return false; };

  void run() const;
};

}  // namespace purrlin::updater
