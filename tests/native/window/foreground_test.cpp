#include "window/foreground.h"

#include <gtest/gtest.h>

#include "window/cursor.h"

using namespace purrlin;
using namespace purrlin::window;

TEST(ClassifyApp, WindowsToClasses) {
  struct Case {
    const char* bundle;
    const char* name;
    std::optional<std::string> drawing;
    bool gpu;
    std::optional<std::string> game;
  };
  const Case cases[] = {
      {"com.apple.dt.Xcode", "Minecraft", {}, false, {}},  // com.apple.* is never a game
      {"com.riotgames.LeagueofLegends", "英雄联盟", {}, false, "英雄联盟"},
      {"com.riotgames.client", "", {}, false, "com.riotgames.client"},
      {"org.blenderfoundation.blender", "Blender", "Blender", true, {}},
      // An X window class and program name: only the tables' name patterns can match them.
      {"Blender", "blender", {}, true, {}},
      {"Aseprite", "aseprite", "Aseprite", false, {}},
      {"org.krita.Krita", "krita", "Krita", false, {}},
      {"Minecraft", "java", {}, false, "java"},
      {"steam_app_1145360", "Hades.exe", {}, false, "Hades.exe"},
      {"Google-chrome", "chrome", {}, false, {}},
      {"com.google.Chrome", "Hades wiki", {}, false, {}},  // a browser is never a game
      {"Code", "code", {}, false, {}},
      {"FreeCAD", "freecad", {}, true, {}},
      {"", "Minecraft", {}, false, {}},  // no application at all
      {"xterm", "bash", {}, false, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.bundle) + " / " + c.name);
    auto got = classify_app(c.bundle, c.name);
    EXPECT_EQ(got.drawing, c.drawing);
    EXPECT_EQ(got.gpu_heavy, c.gpu);
    EXPECT_EQ(got.game, c.game);
  }
}

TEST(RemoteDesktop, IdsByPrefixNamesExactly) {
  EXPECT_TRUE(remote_desktop_client("com.carriez.rustdesk.beta", ""));
  EXPECT_TRUE(remote_desktop_client("", "AnyDesk"));
  EXPECT_TRUE(remote_desktop_client("", "屏幕共享"));
  EXPECT_FALSE(remote_desktop_client("org.example", "anydesk helper"));
  EXPECT_FALSE(remote_desktop_client("xterm", "bash"));
}

TEST(Payloads, KeysInTheirOrder) {
  EXPECT_EQ(game_active_json({true, "Hades", true}),
            R"({"active":true,"gameName":"Hades","needsAdmin":false,"gpuEco":true})");
  EXPECT_EQ(game_active_json({}),
            R"({"active":false,"gameName":null,"needsAdmin":false,"gpuEco":false})");
  EXPECT_EQ(tablet_active_json({true, "pen"}), R"({"active":true,"source":"pen"})");
  EXPECT_EQ(tablet_active_json({}), R"({"active":false,"source":null})");
}

namespace {

struct Rounds {
  int probes = 0;
  bool digitizer = true;
  ForegroundClassifier c{[this] {
    ++probes;
    return digitizer;
  }};
  uint64_t now = 100000;
  RoundOutcome round(std::optional<FrontApp> front, uint64_t pen = 0, uint64_t mouse = 0,
                     bool paused = false) {
    now += 400;
    return c.round({paused, std::move(front), now, pen, mouse});
  }
};

const FrontApp GAME{42, "com.riotgames.LeagueofLegends", "League of Legends"};
const FrontApp EDITOR{7, "Code", "code"};
const FrontApp BLENDER{9, "org.blenderfoundation.blender", "blender"};

}  // namespace

TEST(ForegroundRounds, AGameThatQuitsIsClearedAfterFourRounds) {
  Rounds r;
  auto first = r.round(GAME);
  ASSERT_TRUE(first.game_event);
  EXPECT_EQ(*first.game_event, (GameActive{true, "League of Legends", true}));
  EXPECT_FALSE(r.round(GAME).game_event) << "nothing changed";
  for (int i = 1; i <= 3; ++i) {
    EXPECT_FALSE(r.round(EDITOR).game_event) << "round " << i << " without the game";
    EXPECT_TRUE(r.c.game());
  }
  auto cleared = r.round(EDITOR);
  ASSERT_TRUE(cleared.game_event);
  EXPECT_EQ(*cleared.game_event, GameActive{});
  EXPECT_FALSE(r.c.game());
}

TEST(ForegroundRounds, BlenderIsGpuHeavyAndADrawingProgramWithADigitizer) {
  Rounds r;
  auto o = r.round(BLENDER);
  ASSERT_TRUE(o.game_event);
  EXPECT_EQ(*o.game_event, (GameActive{false, std::nullopt, true}));
  ASSERT_TRUE(o.tablet_event);
  EXPECT_EQ(*o.tablet_event, (TabletActive{true, "Blender"}));
  for (int i = 0; i < 10; ++i) r.round(BLENDER);
  EXPECT_EQ(r.probes, 1) << "the digitizer is probed at most every 75 rounds";
  // The GPU flag holds one round after Blender left.
  EXPECT_FALSE(r.round(EDITOR).game_event);
  EXPECT_TRUE(r.c.gpu_heavy());
  EXPECT_TRUE(r.round(EDITOR).game_event);
  EXPECT_FALSE(r.c.gpu_heavy());

  Rounds none;
  none.digitizer = false;
  EXPECT_FALSE(none.round(BLENDER).tablet_event) << "no digitizer, no tablet";
}

TEST(ForegroundRounds, PenStrokesMakeTheTabletActiveUntilTheMouseMoves) {
  struct Case {
    const char* what;
    int64_t pen_ago, mouse_after_pen;
    bool active;
  };
  const Case cases[] = {
      {"pen a second ago, mouse quiet since", 1000, -5000, true},
      {"pen, then the mouse 900 ms later", 2000, 900, true},
      {"pen, then the mouse 901 ms later", 2000, 901, false},
      {"pen 6 s ago", 6000, -5000, true},
      {"pen 6.001 s ago", 6001, -5000, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rounds r;
    uint64_t at = r.now + 400;  // the next round's clock
    uint64_t pen = at - c.pen_ago;
    uint64_t mouse = uint64_t(int64_t(pen) + c.mouse_after_pen);
    auto o = r.round(EDITOR, pen, mouse);
    EXPECT_EQ(r.c.tablet(), c.active);
    if (c.active) {
      ASSERT_TRUE(o.tablet_event);
      EXPECT_EQ(o.tablet_event->source, "pen");
    }
  }
}

TEST(ForegroundRounds, PausedEverythingReadsFalseAndIsToldOnce) {
  Rounds r;
  r.round(GAME, r.now + 200, 0);
  ASSERT_TRUE(r.c.game());
  ASSERT_TRUE(r.c.tablet());
  auto paused = r.round(GAME, r.now, 0, true);
  EXPECT_FALSE(r.c.game());
  EXPECT_FALSE(r.c.gpu_heavy());
  EXPECT_FALSE(r.c.tablet());
  ASSERT_TRUE(paused.game_event);
  ASSERT_TRUE(paused.tablet_event);
  EXPECT_EQ(*paused.tablet_event, TabletActive{});
  auto again = r.round(GAME, r.now, 0, true);
  EXPECT_FALSE(again.game_event);
  EXPECT_FALSE(again.tablet_event) << "a long pause says nothing more";
}

TEST(FullscreenYield, WhoThePetStepsBackFor) {
  const std::array<double, 4> screen{0, 0, 1920, 1080};
  auto in = [&](std::string bundle, bool game, bool fullscreen, std::array<double, 4> frame,
                bool yield_setting, bool ours = false) {
    YieldInputs y;
    y.bundle = std::move(bundle);
    y.name = "x";
    y.ours = ours;
    y.game = game;
    y.fullscreen = fullscreen;
    y.frame = frame;
    y.screens = {screen, {1920, 0, 1280, 1024}};
    y.yield_on_fullscreen = yield_setting;
    return y;
  };
  const std::array<double, 4> window{100, 100, 800, 600};
  const std::array<double, 4> covering{1922, 2, 1277, 1021};
  struct Case {
    const char* what;
    YieldInputs y;
    bool yield;
  };
  const Case cases[] = {
      {"a remote-desktop client in a window",
       in("com.carriez.rustdesk", false, false, window, false), true},
      {"a game in a window", in("steam_app_1", true, false, window, false), false},
      {"a game covering the second screen", in("steam_app_1", true, false, covering, false), true},
      {"a full-screen game", in("steam_app_1", true, true, window, false), true},
      {"a full-screen video, setting off", in("mpv", false, true, screen, false), false},
      {"a full-screen video, setting on", in("mpv", false, true, screen, true), true},
      {"a plain window, setting on", in("mpv", false, false, window, true), false},
      {"our own window", in("purrlin", true, true, screen, true, true), false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fullscreen_yield(c.y), c.yield);
  }
}

TEST(PressTracker, AQuickClickTapsAMoveDrags) {
  using Clock = PressTracker::Clock;
  using O = PressTracker::Outcome;
  auto t0 = Clock::now();
  auto ms = [&](int n) { return t0 + std::chrono::milliseconds(n); };
  {
    PressTracker p;
    EXPECT_EQ(p.step(true, true, true, 100, 100, ms(0), false).outcome, O::None);
    EXPECT_TRUE(p.tracking());
    EXPECT_EQ(p.step(true, true, true, 102, 101, ms(100), false).outcome, O::None);
    auto tap = p.step(false, true, true, 103, 101, ms(300), false);
    EXPECT_EQ(tap.outcome, O::Tap);
    EXPECT_EQ(tap.x, 100);
    EXPECT_EQ(tap.y, 100);
    EXPECT_FALSE(p.tracking());
  }
  {
    PressTracker p;
    p.step(true, true, true, 100, 100, ms(0), false);
    EXPECT_EQ(p.step(false, true, true, 100, 100, ms(321), false).outcome, O::None)
        << "held too long for a tap";
  }
  {
    PressTracker p;
    p.step(true, true, true, 100, 100, ms(0), false);
    EXPECT_EQ(p.step(true, true, true, 104, 100, ms(600), true).outcome, O::None)
        << "no second drag while one runs";
    auto drag = p.step(true, false, true, 105, 100, ms(620), false);
    EXPECT_EQ(drag.outcome, O::Drag);
    EXPECT_EQ(drag.x, 100);
  }
  {
    PressTracker p;
    EXPECT_FALSE((p.step(true, false, true, 100, 100, ms(0), false), p.tracking()))
        << "a press beside the cat";
    p.step(false, true, true, 100, 100, ms(10), false);
    EXPECT_FALSE((p.step(true, true, false, 100, 100, ms(20), false), p.tracking()))
        << "the window takes this click itself";
  }
  {
    PressTracker p;
    p.unseen();  // the button was held when the pointer arrived over the cat
    EXPECT_FALSE(p.new_press(true));
    EXPECT_FALSE((p.step(true, true, true, 100, 100, ms(0), false), p.tracking()));
    p.step(false, true, true, 100, 100, ms(10), false);
    EXPECT_FALSE(p.new_press(false));
    EXPECT_TRUE(p.new_press(true));
    EXPECT_TRUE((p.step(true, true, true, 100, 100, ms(20), false), p.tracking()));
    EXPECT_FALSE(p.new_press(true)) << "the press already tracked";
  }
}
