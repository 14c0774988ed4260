// The cursor loop's full-screen check acting on the pet window's level.
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/cursor_loop.h"
#include "fixture.h"
#include "window/pet_window.h"

using namespace purrlin;
using namespace purrlin::window;

TEST(FullscreenYieldWiring, ThePetStepsBelowAndComesBack) {
  HeadlessApp f;
  auto c = pet_window_config();
  ASSERT_TRUE(f.shell().create_window(c));
  set_settings(f, [](auto& s) { s.alwaysOnTop = true; });
  apply_window_level(f.windows, LevelMode::Normal);
  ASSERT_TRUE(f.shell().window(PET_LABEL)->keep_above);

  struct Case {
    const char* what;
    platform::FrontmostApp front;
    bool yield_setting;
    bool above;
  };
  const Case cases[] = {
      {"a terminal", {101, "XTerm", "xterm"}, true, true},
      {"a remote-desktop client", {102, "rustdesk", "rustdesk"}, false, false},
      {"a terminal again", {101, "XTerm", "xterm"}, false, true},
      {"a full-screen player, setting off", {103, "mpv", "mpv", true, {}}, false, true},
      {"a full-screen player, setting on", {103, "mpv", "mpv", true, {}}, true, false},
      {"our own window full-screen", {::getpid(), "purrlin", "purrlin", true, {}}, true, true},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.what);
    f.desktop().set_frontmost(k.front);
    app::check_fullscreen_yield(f.app, true, k.yield_setting);
    EXPECT_EQ(f.windows.fullscreen_yield_active.load(), !k.above);
    EXPECT_EQ(f.shell().window(PET_LABEL)->keep_above, k.above);
  }
  // With "always on top" off there is nothing to yield from.
  f.desktop().set_frontmost(platform::FrontmostApp{102, "rustdesk", "rustdesk"});
  app::check_fullscreen_yield(f.app, false, false);
  EXPECT_FALSE(f.windows.fullscreen_yield_active.load());
}
