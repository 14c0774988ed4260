#include "app/observers.h"

#include <gtest/gtest.h>

#include "app/idle_trim.h"
#include "app/idle_trim_thread.h"
#include "app/system_observers.h"
#include "fixture.h"
#include "input/flags.h"
#include "settings/autostart.h"
#include "shell_services/env_guard.h"
#include "temp_dir.h"
#include "window/pet_window.h"

using namespace purrlin;
using namespace purrlin::app;
using platform::SessionEvent;

namespace {

struct ObservedApp : HeadlessApp {
  std::vector<std::string> sleep_events() {
    std::vector<std::string> out;
    for (auto& e : shell().events()) {
      if (e.event == "nilo-display-sleep") out.push_back(e.target + ":" + e.payload);
    }
    return out;
  }
};

}  // namespace

TEST(SessionObservers, AwayAndBackAsTheDesktopReportsThem) {
  using V = std::vector<std::string>;
  using T = std::vector<bool>;
  struct Case {
    const char* name;
    std::vector<SessionEvent> events;
    V want_events;
    T want_trims;
  } cases[] = {
      {"locked, displays sleep and wake while locked, unlocked",
       {SessionEvent::Locked, SessionEvent::ScreensSleep, SessionEvent::ScreensWake,
        SessionEvent::Unlocked},
       {"main:true", "main:false"},
       {true}},
      {"system sleep and wake",
       {SessionEvent::SystemSleep, SessionEvent::SystemWake},
       {"main:true", "main:false"},
       {true}},
      {"switched away, back to a locked session, unlocked",
       {SessionEvent::SessionInactive, SessionEvent::Locked, SessionEvent::SessionActive,
        SessionEvent::Unlocked},
       {"main:true", "main:false"},
       {true}},
      {"screen saver on and off",
       {SessionEvent::ScreensSleep, SessionEvent::ScreensWake},
       {"main:true", "main:false"},
       {true}},
      {"unlock with nothing set", {SessionEvent::Unlocked}, {}, {}},
      {"workspace, screens and activation leave the away state alone",
       {SessionEvent::WorkspaceChanged, SessionEvent::ScreensChanged, SessionEvent::AppActivated},
       {},
       {}},
  };
  for (auto& c : cases) {
    ObservedApp f;
    for (auto e : c.events) react_to_session_event(f.app, e);
    EXPECT_EQ(f.sleep_events(), c.want_events) << c.name;
    EXPECT_EQ(f.shell().trims(), c.want_trims) << c.name;
    EXPECT_FALSE(f.app.state.input_flags.guards.display_asleep.load()) << c.name;
  }
}

TEST(SessionObservers, DisplayAsleepIsPublishedWhileAway) {
  ObservedApp f;
  react_to_session_event(f.app, SessionEvent::Locked);
  EXPECT_TRUE(f.app.state.input_flags.guards.display_asleep.load());
}

TEST(SessionObservers, ActivationWakeAndReturnRereadTheAppInFront) {
  for (auto e :
       {SessionEvent::AppActivated, SessionEvent::SystemWake, SessionEvent::SessionActive}) {
    ObservedApp f;
    f.desktop().set_frontmost(platform::FrontmostApp{4242, "XTerm", "xterm"});
    react_to_session_event(f.app, e);
    EXPECT_EQ(f.watch.frontmost(), (FrontmostApp{4242, "XTerm", "xterm"}));
    // No window in front keeps the record.
    f.desktop().set_frontmost(std::nullopt);
    react_to_session_event(f.app, e);
    EXPECT_EQ(f.watch.frontmost().pid, 4242);
  }
}

TEST(SessionObservers, PetLeftOnAnotherWorkspaceIsBroughtBackOnlyWhenItShouldBe) {
  struct Case {
    const char* name;
    bool paused, dragging, shown, on_top, yield;
    bool want_back;
  } cases[] = {
      {"always on top, nothing in the way", false, false, true, true, false, true},
      {"paused", true, false, true, true, false, false},
      {"being dragged", false, true, true, true, false, false},
      {"hidden", false, false, false, true, false, false},
      {"not always on top", false, false, true, false, false, false},
      {"yielding to full screen", false, false, true, true, true, false},
  };
  for (auto& c : cases) {
    ObservedApp f;
    ASSERT_TRUE(f.shell().create_window(window::pet_window_config()));
    window::cache_pet_window(f.windows);
    f.shell().set_all_workspaces("main", false);
    f.shell().set_off_workspace("main", true);
    f.state.paused = c.paused;
    f.state.dragging = c.dragging;
    f.windows.pet_visible = c.shown;
    f.windows.pet_always_on_top = c.on_top;
    f.windows.pet_yield_on_fullscreen = c.yield;
    react_to_session_event(f.app, SessionEvent::WorkspaceChanged);
    EXPECT_EQ(f.shell().on_active_workspace("main"), c.want_back) << c.name;
    EXPECT_EQ(f.shell().window("main")->raised > 0, c.want_back) << c.name;
  }
}

TEST(SessionObservers, SessionAwayIsIgnoredForTheWorkspaceToo) {
  ObservedApp f;
  ASSERT_TRUE(f.shell().create_window(window::pet_window_config()));
  window::cache_pet_window(f.windows);
  f.shell().set_all_workspaces("main", false);
  f.shell().set_off_workspace("main", true);
  react_to_session_event(f.app, SessionEvent::Locked);
  react_to_session_event(f.app, SessionEvent::WorkspaceChanged);
  EXPECT_FALSE(f.shell().on_active_workspace("main"));
}

TEST(AppMemoryTrim, ForcedTrimsAreDeepUnforcedOnesThrottled) {
  ObservedApp f;
  f.trimmer.trim(true);
  f.trimmer.trim(false);  // within 8 s of the last one
  EXPECT_EQ(f.shell().trims(), (std::vector<bool>{true}));
}

TEST(FirstRunAutostart, WritesAndRemovesTheSessionEntry) {
  TempDir tmp;
  std::string home = tmp.path();
  EnvGuard env;
  env.set("HOME", home);
  env.set("XDG_CONFIG_HOME", std::nullopt);
  auto entry = std::filesystem::path(home) / ".config/autostart";
  EXPECT_TRUE(settings::set_autostart_plist(true));
  EXPECT_FALSE(std::filesystem::is_empty(entry));
  EXPECT_TRUE(settings::set_autostart_plist(false));
  EXPECT_TRUE(std::filesystem::is_empty(entry));
}
