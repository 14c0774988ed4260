#include "updater/schedule.h"

#include <gtest/gtest.h>

#include <map>

using namespace purrlin::updater;
using std::chrono::nanoseconds;
using std::chrono::seconds;

namespace {

// A wall clock that moves only when slept on, plus jumps a test puts in (a system sleep, a clock
// set back) after a given nap.
struct FakeClock {
  int64_t now_s = 1'700'000'000;
  std::vector<int64_t> naps;
  std::map<size_t, int64_t> jump_after_nap;

  SchedulerClock clock() {
    return {.wall = [this]() -> std::optional<nanoseconds> { return seconds(now_s); },
            .sleep =
                [this](seconds s) {
                  naps.push_back(s.count());
                  now_s += s.count();
                  if (auto it = jump_after_nap.find(naps.size()); it != jump_after_nap.end())
                    now_s += it->second;
                }};
  }
};

UpdateInfo version(const std::string& v, bool newer = true) {
  UpdateInfo i;
  i.latest_version = v;
  i.has_update = newer;
  return i;
}

TEST(UpdateSchedule, WaitsStayInRangeAndRepeat) {
  for (uint64_t pid : {1ull, 4242ull, 99999ull}) {
    uint64_t a = seed_state(nanoseconds(1'700'000'000'123'456'789), pid);
    uint64_t b = seed_state(nanoseconds(1'700'000'000'123'456'789), pid);
    for (int i = 0; i < 200; ++i) {
      a = advance_state(a);
      b = advance_state(b);
      auto w = wait_for_state(a);
      EXPECT_GE(w.count(), 1620);
      EXPECT_LE(w.count(), 1980);
      EXPECT_EQ(w, wait_for_state(b));
    }
  }
  EXPECT_EQ(seed_state(std::nullopt, 0), 0x9e3779b97f4a7c15ull);
  EXPECT_EQ(seed_state(nanoseconds(5), 2), 5ull ^ (2ull * 0x517cc1b727220a95ull));
  EXPECT_EQ(advance_state(0), 0x14057b7ef767814full);
  EXPECT_EQ(wait_for_state(uint64_t{360} << 16), seconds(1980));
  EXPECT_EQ(wait_for_state(uint64_t{361} << 16), seconds(1620));
}

TEST(UpdateSchedule, NapsAndTheWallClock) {
  struct Case {
    int64_t wait;
    std::map<size_t, int64_t> jumps;
    std::vector<int64_t> naps;
  } cases[] = {
      {150, {}, {60, 60, 30}},
      {1700, {{2, 5000}}, {60, 60}},      // a system sleep ends the wait after waking
      {150, {{1, -4000}}, {60, 60, 30}},  // a clock set back does not end it early
      {120, {{1, 50}}, {60, 60}},         // 110 s on the wall: not yet past
      {125, {{1, 70}}, {60}},             // 130 s on the wall: past
  };
  for (const auto& c : cases) {
    FakeClock fc;
    fc.jump_after_nap = c.jumps;
    sleep_through(seconds(c.wait), fc.clock(), [] { return false; });
    EXPECT_EQ(fc.naps, c.naps) << c.wait;
  }
}

TEST(UpdateSchedule, AnnouncesEachVersionOnce) {
  FakeClock fc;
  std::vector<std::expected<UpdateInfo, std::string>> results = {
      version("5.3.0"), version("5.3.0"),        std::unexpected(std::string("offline")),
      version("5.3.0"), version("5.2.3", false), version("5.4.0"),
      version("5.4.0")};
  size_t checks = 0;
  std::vector<std::string> announced;
  PeriodicCheck p{.clock = fc.clock(),
                  .pid = 7,
                  .check = [&] { return results[checks++]; },
                  .announce = [&](const UpdateInfo& i) { announced.push_back(i.latest_version); },
                  .stopping = [&] { return checks == results.size(); }};
  p.run();
  EXPECT_EQ(announced, (std::vector<std::string>{"5.3.0", "5.4.0"}));
  ASSERT_FALSE(fc.naps.empty());
  EXPECT_EQ(fc.naps.front(), 8);
  // Between two checks the naps add up to one wait of the generator's sequence.
  uint64_t state = seed_state(seconds(1'700'000'000 + 8), 7);
  std::vector<int64_t> want = {8};
  for (size_t i = 0; i + 1 < results.size(); ++i) {
    state = advance_state(state);
    int64_t left = wait_for_state(state).count();
    for (; left > 60; left -= 60) want.push_back(60);
    want.push_back(left);
  }
  std::vector<int64_t> got(fc.naps.begin(),
                           fc.naps.begin() + std::min(fc.naps.size(), want.size()));
  EXPECT_EQ(got, want);
}

TEST(UpdateSchedule, StopsWhenAsked) {
  FakeClock fc;
  bool stop = false;
  size_t checks = 0;
  PeriodicCheck p{.clock = fc.clock(),
                  .pid = 1,
                  .check = [&]() -> std::expected<UpdateInfo, std::string> {
                    ++checks;
                    return version("6.0.0");
                  },
                  .announce = [](const UpdateInfo&) {},
                  .stopping = [&] { return stop; }};
  auto clock = fc.clock();
  p.clock.sleep = [&](seconds s) {
    clock.sleep(s);
    if (fc.naps.size() == 3) stop = true;
  };
  p.run();
  EXPECT_EQ(checks, 1u);
  EXPECT_EQ(fc.naps.size(), 3u);
}

}  // namespace
