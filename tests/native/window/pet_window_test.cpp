#include "window/pet_window.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/headless/headless.h"
#include "shell_wiring/fixture.h"

using namespace purrlin;
using namespace purrlin::window;

TEST(PetWindowSize, FromLayoutAndScale) {
  struct Case {
    const char* layout;
    double scale;
    int w, h;
  };
  const Case cases[] = {
      {"108", 1, 540, 456},     {"98", 1, 480, 450},        {"65", 1, 420, 440},
      {"macbook", 1, 420, 440}, {"unknown", 1, 420, 440},   {"98", 1.5, 720, 675},
      {"108", 1.5, 810, 684},   {"macbook", 1.5, 630, 660}, {"macbook", 0.2, 100, 100},
      {"108", 0.2, 108, 100},  // one side may stay above the floor
      {"98", 5, 720, 675},      {"98", 0, 100, 100},        {"65", NAN, 100, 100},
      {"65", 0.5, 210, 220},    {"108", 0.25, 135, 114},    {"98", 0.3, 144, 135},
  };
  for (auto& c : cases) {
    EXPECT_EQ(size_for_scale(c.layout, c.scale), std::make_pair(c.w, c.h))
        << c.layout << " x " << c.scale;
  }
}

TEST(PetWindowLevel, FollowsPopupsAlwaysOnTopAndYield) {
  struct Case {
    bool on_top;
    LevelMode mode;
    bool menu, wardrobe, yield;
    int want;
  };
  const Case cases[] = {
      {true, LevelMode::Normal, false, false, false, LEVEL_STATUS},
      {true, LevelMode::Normal, true, false, false, LEVEL_FLOATING},
      {true, LevelMode::Normal, false, true, false, LEVEL_FLOATING},
      {true, LevelMode::PopupBeingShown, false, false, false, LEVEL_FLOATING},
      {false, LevelMode::Normal, false, false, false, LEVEL_NORMAL},
      {false, LevelMode::Normal, true, false, false, LEVEL_NORMAL},
      {false, LevelMode::PopupBeingShown, true, true, false, LEVEL_NORMAL},
      {true, LevelMode::Normal, false, false, true, LEVEL_NORMAL},
  };
  for (auto& c : cases) {
    EXPECT_EQ(pet_window_level(c.on_top, c.mode, c.menu, c.wardrobe, c.yield), c.want);
  }
}

TEST(PetBehaviour, YieldChoosesBetweenAuxiliaryAndNone) {
  using namespace behaviour;
  const uint64_t extra = PRIMARY | AUXILIARY | MANAGED | MOVE_TO_ACTIVE_SPACE;
  struct Case {
    bool yield, modern;
    uint64_t want;
  };
  const Case cases[] = {
      {false, true,
       CAN_JOIN_ALL_SPACES | STATIONARY | FULL_SCREEN_AUXILIARY | CAN_JOIN_ALL_APPLICATIONS},
      {true, true, CAN_JOIN_ALL_SPACES | STATIONARY | FULL_SCREEN_NONE},
      // The older rules leave the high bits as they were.
      {false, false,
       CAN_JOIN_ALL_SPACES | STATIONARY | FULL_SCREEN_AUXILIARY | PRIMARY | AUXILIARY},
      {true, false, CAN_JOIN_ALL_SPACES | STATIONARY | FULL_SCREEN_NONE | PRIMARY | AUXILIARY},
  };
  for (auto& c : cases) {
    EXPECT_EQ(pet_behaviour(extra | FULL_SCREEN_AUXILIARY, c.yield, c.modern), c.want)
        << c.yield << c.modern;
  }
}

namespace {

using Fixture = HeadlessApp;

}  // namespace

TEST(PetVisibility, EmitsEvenWithoutAWindowAndTogglesTheWindow) {
  Fixture f;
  set_pet_visibility(f.app.windows, false);
  ASSERT_EQ(f.shell().events().size(), 1u);
  EXPECT_EQ(f.shell().events()[0].event, "nilo-pet-visibility");
  EXPECT_EQ(f.shell().events()[0].payload, "false");

  ASSERT_TRUE(f.shell().create_window(pet_window_config()));
  set_pet_visibility(f.app.windows, false);
  EXPECT_FALSE(f.shell().window("main")->visible);
  EXPECT_FALSE(f.windows.pet_visible);
  set_settings(f, [](settings::AppSettings& s) { s.alwaysOnTop = false; });
  set_pet_visibility(f.app.windows, true);
  auto w = f.shell().window("main");
  EXPECT_TRUE(w->visible);
  EXPECT_TRUE(f.windows.pet_visible);
  EXPECT_FALSE(w->keep_above) << "the settings' alwaysOnTop is applied on show";
  EXPECT_TRUE(w->all_workspaces);
  EXPECT_EQ(f.shell().events().back().payload, "true");
}

TEST(PetWindowConfig, UndecoratedTransparentOnTopOutOfTheTaskbar) {
  auto c = pet_window_config();
  EXPECT_EQ(c.label, "main");
  EXPECT_EQ(std::make_pair(int(c.width), int(c.height)), std::make_pair(420, 440));
  EXPECT_FALSE(c.decorations);
  EXPECT_TRUE(c.transparent);
  EXPECT_TRUE(c.always_on_top);
  EXPECT_TRUE(c.skip_taskbar);
  EXPECT_FALSE(c.focus_on_create);
  EXPECT_FALSE(c.resizable);
}
