#include "window/cursor.h"

#include <gtest/gtest.h>

using namespace purrlin::window;
using std::chrono::milliseconds;

TEST(CatHitTest, ShapesByLayoutAndPeekEdge) {
  struct Case {
    const char* layout;
    const char* edge;
    double x, y;
    bool over, body;
  };
  const Case cases[] = {
      {"108", "none", 0.9, 0.5, true, false},    // the side box
      {"108", "none", 0.97, 0.5, false, false},  // past it
      {"65", "none", 0.5, 0.9, true, false},     // the desk
      {"65", "none", 0.48, 0.49, true, true},    // the body's centre
      {"98", "none", 0.495, 0.22, true, true},   // the body's top edge
      {"98", "none", 0.495, 0.21, false, false}, {"65", "none", 0.02, 0.2, false, false},
      {"65", "right", 0.84, 0.5, true, true},    {"65", "right", 0.5, 0.5, false, false},
      {"108", "left", 0.16, 0.5, true, true},    {"108", "left", 0.9, 0.5, false, false},
  };
  for (auto& c : cases) {
    auto h = cat_hit_test(c.layout, c.edge, c.x, c.y);
    EXPECT_EQ(h.over_cat, c.over) << c.layout << " " << c.edge << " " << c.x << "," << c.y;
    EXPECT_EQ(h.over_body, c.body) << c.layout << " " << c.edge << " " << c.x << "," << c.y;
  }
}

TEST(TailPickerHit, RectanglesAndTheCloseButtonsEllipse) {
  auto a = tail_picker_areas(
      R"({"toolbar":[0,0,1,0.1],"keyboard":[0.1,0.5,0.9,1],"closeButton":[0.8,0.2,1,0.4]})");
  ASSERT_TRUE(a);
  EXPECT_TRUE(tail_picker_hit(*a, 1, 0.05)) << "on the toolbar's right edge";
  EXPECT_TRUE(tail_picker_hit(*a, 0.5, 0.7));
  EXPECT_TRUE(tail_picker_hit(*a, 0.9, 0.3)) << "the close button's centre";
  EXPECT_FALSE(tail_picker_hit(*a, 0.81, 0.21)) << "its rectangle's corner, outside the ellipse";
  EXPECT_FALSE(tail_picker_hit(*a, 0.5, 0.3));
  auto flat = tail_picker_areas("[[0,0,0,0],[0,0,0,0],[0.5,0.5,0.5,0.9]]");
  ASSERT_TRUE(flat) << "the array form";
  EXPECT_FALSE(tail_picker_hit(*flat, 0.5, 0.7)) << "a close button without width is never hit";
  EXPECT_FALSE(tail_picker_areas("null"));
  EXPECT_FALSE(
      tail_picker_areas(R"({"toolbar":[0,0,1],"keyboard":[0,0,1,1],"closeButton":[0,0,1,1]})"));
}

TEST(SpriteRelative, TheSpritesShareAtTheBottomRight) {
  // A 420 x 440 base at scale 1 in a window twice as wide: the right half.
  auto p = sprite_relative({0.75, 0.5}, 420, 440, 1, 840, 440);
  EXPECT_DOUBLE_EQ(p.x, 0.5);
  EXPECT_DOUBLE_EQ(p.y, 0.5);
  // The share never goes below 5 %.
  EXPECT_DOUBLE_EQ(sprite_relative({1, 1}, 1, 1, 0.01, 1000, 1000).x, 1);
}

TEST(HoverFade, ByModeModifiersAndLock) {
  struct Case {
    const char* mode;
    bool over, picker, alt, ctrl, locked, want;
  };
  const Case cases[] = {
      {"off", true, false, false, true, true, false},
      {"ctrl", true, false, false, true, false, true},
      {"ctrl", true, false, false, false, true, false},
      {"locked", true, false, false, false, true, true},
      {"locked", true, false, false, true, false, true},
      {"locked", false, false, false, true, true, false},
      {"locked", true, true, false, true, true, false},
      {"locked", true, false, true, true, true, false},
  };
  for (auto& c : cases) {
    EXPECT_EQ(hover_fade(hover_fade_mode(c.mode), c.over, c.picker, c.alt, c.ctrl, c.locked),
              c.want)
        << c.mode << c.over << c.picker << c.alt << c.ctrl << c.locked;
  }
}

TEST(IgnoresMouse, OnlyWhereNothingOfTheAppIs) {
  struct Case {
    MouseInputs in;
    bool ignores;
  };
  const Case cases[] = {
      {{}, true},
      {{.over_cat = true}, false},
      {{.over_picker = true}, false},
      {{.in_banner = true}, false},
      {{.native_drag = true}, false},
      {{.alt_override = true}, false},
      {{.over_cat = true, .hover_fade = true}, true},
      {{.whole_window = true}, false},
  };
  for (auto& c : cases) EXPECT_EQ(ignores_mouse(c.in), c.ignores);
}

TEST(BannerBand, AShareOfTheBoxWithinItsLimits) {
  EXPECT_DOUBLE_EQ(banner_band(54, 440), 0.19);
  EXPECT_DOUBLE_EQ(banner_band(54, 100), 0.54);
  EXPECT_DOUBLE_EQ(banner_band(54, 50), 0.55);
  EXPECT_DOUBLE_EQ(banner_band(240, 100), 0.9);
}

TEST(LoopPeriod, FollowsWhatIsGoingOn) {
  struct Case {
    PeriodInputs in;
    int ms;
  };
  const Case cases[] = {
      {{}, 50},
      {{.heavy_app = true}, 80},
      {{.near_window = true}, 25},
      {{.busy = true}, 25},
      {{.near_window = true, .tracking_press = true}, 12},
      {{.no_frame = true}, 120},
      {{.displays_asleep = true}, 500},
      {{.idle = std::chrono::seconds(5)}, 180},
      {{.idle = std::chrono::seconds(40)}, 300},
      {{.near_window = true, .idle = std::chrono::seconds(40)}, 25},
  };
  for (auto& c : cases) EXPECT_EQ(loop_period(c.in), milliseconds(c.ms));
}

TEST(InputIdle, SinceTheLatestStampOrTheStart) {
  struct Case {
    uint64_t now;
    std::initializer_list<uint64_t> stamps;
    int ms;
  };
  const Case cases[] = {
      {40'000, {0, 0, 0}, 40'000},           // nothing seen yet: idle since the start
      {40'000, {1'000, 36'000, 0}, 4'000},   // a mouse move after the last key
      {40'000, {39'500, 2'000, 0}, 500},     // a key after the last move
      {40'000, {0, 10'000, 38'000}, 2'000},  // a pen stroke
      {40'000, {40'001, 0, 0}, 0},           // stamped just after the clock was read
  };
  for (auto& c : cases) EXPECT_EQ(input_idle(c.now, c.stamps), milliseconds(c.ms));
}

TEST(CursorInfoJson, KeysInOrder) {
  EXPECT_EQ(cursor_info_json({0.5, -0.25, true, false, true, false}),
            R"({"relX":0.5,"relY":-0.25,"insideWindow":true,"overCat":false,)"
            R"("altOverride":true,"hoverFade":false})");
}
