#include <gtest/gtest.h>

#include "app/idle_trim.h"

using namespace purrlin::app;
using namespace std::chrono_literals;

namespace {

TEST(TrimThrottle, GapsAndDepth) {
  struct Step {
    uint64_t now;
    bool force;
    TrimKind want;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const uint64_t T = 1'700'000'000'000;
  const Case cases[] = {
      {"first unforced trim is deep", {{T, false, TrimKind::Deep}}},
      {"7999 ms apart: nothing; 8000: trims",
       {{T, false, TrimKind::Deep},
        {T + 7999, false, TrimKind::None},
        {T + 8000, false, TrimKind::Shallow}}},
      {"299,999 ms after a deep trim is shallow, 300,000 deep",
       {{T, true, TrimKind::Deep},
        {T + 299'999, false, TrimKind::Shallow},
        {T + 300'000 + 8000, false, TrimKind::Deep}}},
      {"exactly 300,000 after the deep one",
       {{T, true, TrimKind::Deep}, {T + 300'000, false, TrimKind::Deep}}},
      {"forced trims ignore the stamps",
       {{T, false, TrimKind::Deep}, {T + 1, true, TrimKind::Deep}, {T + 2, true, TrimKind::Deep}}},
      {"a forced trim holds off unforced ones",
       {{T, true, TrimKind::Deep}, {T + 5000, false, TrimKind::None}}},
      {"clock set back an hour",
       {{T, false, TrimKind::Deep},
        {T - 3'600'000, false, TrimKind::None},
        {T + 7999, false, TrimKind::None},
        {T - 3'600'000, true, TrimKind::Deep},
        {T - 3'600'000 + 8000, false, TrimKind::Shallow}}},
  };
  for (const auto& c : cases) {
    TrimStamps st;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const auto& s = c.steps[i];
      EXPECT_EQ(decide_trim(st, s.now, s.force), s.want) << c.what << " step " << i;
    }
  }
}

TEST(TrimRun, PurgeThenReleaseAndPauseOffTheMainThread) {
  for (bool main : {true, false}) {
    std::vector<std::string> calls;
    MemoryTrimmer t(
        {.wall_ms = [] { return uint64_t(1'000'000); },
         .on_main_thread = [&] { return main; },
         .purge_web_caches = [&](bool deep) { calls.push_back(deep ? "deep" : "shallow"); },
         .release_heap = [&] { calls.push_back("heap"); }});
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(t.trim(false), TrimKind::Deep);
    auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(calls, (std::vector<std::string>{"deep", "heap"}));
    EXPECT_EQ(took >= OFF_MAIN_RELIEF_DELAY, !main);
    calls.clear();
    EXPECT_EQ(t.trim(false), TrimKind::None);
    EXPECT_TRUE(calls.empty());
  }
}

TEST(IdleTrim, PassSkipsWhileBusy) {
  struct Case {
    IdleView v;
    bool due;
  };
  const Case cases[] = {
      {{false, false, false, 90s}, true},   {{false, false, false, 89'999ms}, false},
      {{true, false, false, 10min}, false}, {{false, true, false, 10min}, false},
      {{false, false, true, 10min}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(idle_pass_due(c.v), c.due)
        << c.v.popup_open << c.v.dragging << c.v.recent_input << " "
        << std::chrono::duration_cast<std::chrono::milliseconds>(c.v.since_last_trim).count();
}

TEST(IdleTrim, ThreadForcesFirstThenChecksUntilQuit) {
  std::vector<std::string> log;
  int passes = 0;
  bool busy = true;
  IdleTrimSource src{
      .quit = [&] { return passes >= 4; },
      .view =
          [&](auto) {
            return IdleView{busy, false, false, 10min};
          },
      .sleep =
          [&](std::chrono::steady_clock::duration d) {
            log.push_back(
                "sleep " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(d).count()));
            if (log.size() > 1) ++passes;
            if (passes == 2) busy = false;
          },
      .trim = [&](bool force) { log.push_back(force ? "forced" : "trim"); },
  };
  trim_idle_memory_thread(src);
  EXPECT_EQ(log, (std::vector<std::string>{"sleep 12", "forced", "sleep 30", "sleep 30", "trim",
                                           "sleep 30", "trim", "sleep 30"}));
}

TEST(IdleTrim, QuitDuringTheFirstWaitTrimsNothing) {
  bool trimmed = false;
  trim_idle_memory_thread({.quit = [] { return true; },
                           .view = [](auto) { return IdleView{}; },
                           .sleep = [](auto) {},
                           .trim = [&](bool) { trimmed = true; }});
  EXPECT_FALSE(trimmed);
}

}  // namespace
