#include "app/observers.h"

#include <gtest/gtest.h>

using namespace purrlin::app;

namespace {

using N = SleepNotice;

TEST(SessionAway, OneEventPerChangeAndOneTrimPerAway) {
  struct Case {
    const char* what;
    std::vector<N> notices;
    std::vector<bool> events;
  };
  const Case cases[] = {
      {"lock, sleep, wake while locked, unlock",
       {N::Locked, N::ScreensAsleep, N::ScreensAwake, N::Unlocked},
       {true, false}},
      {"system sleep then wake", {N::SystemSleeping, N::SystemAwake}, {true, false}},
      {"switched out, back into a locked session",
       {N::SessionInactive, N::Locked, N::SessionActive, N::Unlocked},
       {true, false}},
      {"unlock with nothing set", {N::Unlocked}, {}},
      {"screens wake while the system still sleeps",
       {N::ScreensAsleep, N::SystemSleeping, N::ScreensAwake, N::SystemAwake},
       {true, false}},
      {"session active clears sleep but not the lock",
       {N::Locked, N::SystemSleeping, N::SessionActive},
       {true}},
      {"away twice",
       {N::ScreensAsleep, N::SessionActive, N::Locked, N::Unlocked},
       {true, false, true, false}},
  };
  for (const auto& c : cases) {
    DisplaySleepState state;
    std::atomic<bool> published{false};
    std::vector<bool> events;
    int trims = 0;
    SleepEffects fx{[&](bool a) { events.push_back(a); }, [&] { ++trims; }};
    for (N n : c.notices) {
      on_sleep_notice(state, published, n, fx);
      EXPECT_EQ(published.load(), state.away()) << c.what;
    }
    EXPECT_EQ(events, c.events) << c.what;
    EXPECT_EQ(trims, std::count(c.events.begin(), c.events.end(), true)) << c.what;
  }
}

TEST(Frontmost, RecordKeepsTheLastApplication) {
  DesktopWatch w;
  w.record_frontmost(FrontmostApp{42, "", ""});
  w.record_frontmost(std::nullopt);
  EXPECT_EQ(w.frontmost(), (FrontmostApp{42, "", ""}));
  w.record_frontmost(FrontmostApp{7, "org.example.Editor", "Editor"});
  EXPECT_EQ(w.frontmost().name, "Editor");
}

struct SpaceFake {
  std::vector<std::string> calls;
  bool on_active = false;
  bool back_after_raise = false;
  uint64_t now = 0;
  std::atomic<uint64_t> last_reshow{0};
  SpaceActions actions() {
    return {[this] { return on_active; },
            [this] {
              calls.push_back("raise");
              if (back_after_raise) on_active = true;
            },
            [this] { calls.push_back("hide"); }, [this] { return now; }};
  }
};

TEST(SpaceChange, NothingWhileThePetShouldNotBeBroughtBack) {
  const SpaceView ok{true, false, true, false, true, false, false};
  std::vector<std::pair<const char*, SpaceView>> cases = {{"on the active space", ok}};
  auto tweak = [&](const char* what, auto f) {
    SpaceView v = ok;
    f(v);
    cases.push_back({what, v});
  };
  tweak("hidden", [](SpaceView& v) { v.pet_shown = false; });
  tweak("away", [](SpaceView& v) { v.away = true; });
  tweak("not on top", [](SpaceView& v) { v.always_on_top = false; });
  tweak("yielding", [](SpaceView& v) { v.yield_on_fullscreen = true; });
  tweak("no window", [](SpaceView& v) { v.window_known = false; });
  tweak("paused", [](SpaceView& v) { v.paused = true; });
  tweak("dragging", [](SpaceView& v) { v.dragging = true; });
  for (size_t i = 0; i < cases.size(); ++i) {
    SpaceFake f;
    f.on_active = i == 0;
    f.now = 5'000'000;
    EXPECT_FALSE(on_space_changed(cases[i].second, f.actions(), f.last_reshow)) << cases[i].first;
    EXPECT_TRUE(f.calls.empty()) << cases[i].first;
  }
}

TEST(SpaceChange, CycleAtMostOncePerSecond) {
  const SpaceView v{true, false, true, false, true, false, false};
  SpaceFake f;
  f.now = 9'000'000;
  EXPECT_TRUE(on_space_changed(v, f.actions(), f.last_reshow));
  EXPECT_EQ(f.calls, (std::vector<std::string>{"raise", "hide", "raise"}));
  f.calls.clear();
  f.now += 999;
  EXPECT_FALSE(on_space_changed(v, f.actions(), f.last_reshow));
  EXPECT_EQ(f.calls, (std::vector<std::string>{"raise"}));
  f.calls.clear();
  f.now += 1;
  EXPECT_TRUE(on_space_changed(v, f.actions(), f.last_reshow));
  f.calls.clear();
  f.back_after_raise = true;
  f.now += 5000;
  EXPECT_FALSE(on_space_changed(v, f.actions(), f.last_reshow));
  EXPECT_EQ(f.calls, (std::vector<std::string>{"raise"}));
}

}  // namespace
