#include "window/placement.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace purrlin;
using namespace purrlin::window;

namespace {

ScreenFrames screen(Rect frame, std::optional<Rect> visible = std::nullopt) {
  return {frame, visible.value_or(frame), 1};
}

// The primary screen with a 30-point panel along its top.
const ScreenFrames PRIMARY = screen({0, 0, 1280, 800}, Rect{0, 0, 1280, 770});

}  // namespace

TEST(FindDisplay, TheNamedOneElseTheFirst) {
  std::vector<DisplayInfo> displays = {{"a#1", "A", {}}, {"b#1", "B", {}}};
  struct Case {
    std::optional<std::string> id;
    std::string want;
  };
  const Case cases[] = {{"b#1", "b#1"}, {"a#1", "a#1"}, {"gone", "a#1"}, {std::nullopt, "a#1"}};
  for (auto& c : cases) EXPECT_EQ(find_display(displays, c.id)->id, c.want);
  EXPECT_FALSE(find_display({}, std::string("a#1")));
}

TEST(DisplayCornerOrigin, RightAndBottomInsets) {
  EXPECT_EQ(display_corner_origin({0, 0, 1280, 770}, 420, 440), (Point{832, 16}));
  EXPECT_EQ(display_corner_origin({1280, -200, 1920, 1040}, 540, 456), (Point{2632, -184}));
  // Narrower than the pet: the left edge stays on the screen.
  EXPECT_EQ(display_corner_origin({0, 0, 300, 600}, 420, 440), (Point{0, 16}));
  EXPECT_TRUE(std::isnan(display_corner_origin({NAN, 0, 300, 600}, 420, 440).x));
}

TEST(ClampToScreens, Table) {
  const ScreenFrames A = screen({0, 0, 1000, 1000});
  const ScreenFrames B = screen({1200, 0, 1000, 1000});
  const ScreenFrames TALL_B = screen({1200, 0, 1000, 2000});
  struct Case {
    const char* what;
    Rect in;
    std::vector<ScreenFrames> screens;
    Rect want;
  };
  const Case cases[] = {
      {"45 % of each side on screen stays",
       {1100, 100, 400, 400},
       {PRIMARY},
       {1100, 100, 400, 400}},
      {"less than 45 % is pulled in", {1101, 100, 400, 400}, {PRIMARY}, {880, 100, 400, 400}},
      {"a small window needs 48 points", {1232, 700, 100, 100}, {PRIMARY}, {1232, 700, 100, 100}},
      {"47 points are not enough", {1233, 700, 100, 100}, {PRIMARY}, {1180, 670, 100, 100}},
      {"far away goes to the home corner", {5000, 5000, 420, 440}, {PRIMARY}, {832, 16, 420, 440}},
      {"NaN origin goes to the home corner", {NAN, 10, 420, 440}, {PRIMARY}, {832, 16, 420, 440}},
      {"zero size is the default size", {100, 100, 0, 0}, {PRIMARY}, {100, 100, 420, 440}},
      {"no screen keeps a finite origin", {NAN, 7, 10, 10}, {}, {0, 7, 10, 10}},
      {"equal distance: the nearer centre wins",
       {1050, 450, 100, 100},
       {TALL_B, A},
       {900, 450, 100, 100}},
      {"equal distance and centres: the earlier stays",
       {1050, 450, 100, 100},
       {A, B},
       {900, 450, 100, 100}},
      {"equal distance and centres, other order",
       {1050, 450, 100, 100},
       {B, A},
       {1200, 450, 100, 100}},
      {"a screen without a size is never the nearest",
       {1050, 0, 100, 100},
       {screen({1100, 0, 0, 0}), A},
       {900, 0, 100, 100}},
  };
  for (auto& c : cases) {
    Rect got = clamp_to_screens(c.in, c.screens);
    EXPECT_EQ(got, c.want) << c.what << ": got " << got.x << "," << got.y;
  }
}

TEST(ScreenAtPoint, ContainingThenNearestCentre) {
  const ScreenFrames A = screen({0, 0, 100, 100});
  const ScreenFrames B = screen({100, 0, 100, 100});
  std::vector<ScreenFrames> s = {A, B};
  EXPECT_EQ(screen_at_point(s, 100, 50)->frame, B.frame) << "half-open bounds first";
  EXPECT_EQ(screen_at_point(s, 200, 50)->frame, B.frame) << "closed bounds next";
  EXPECT_EQ(screen_at_point(s, 40, 900)->frame, A.frame) << "else the nearest centre";
  EXPECT_FALSE(screen_at_point({}, 0, 0));
}

TEST(AnchoredFrame, KeepsThePeekEdgeElseRightAndBottom) {
  struct Case {
    const char* what;
    Rect frame;
    const char* edge;
    double nw, nh;
    Rect want;
  };
  const Case cases[] = {
      {"peeking right keeps the right edge and centre",
       {1000, 100, 420, 440},
       "right",
       540,
       456,
       {880, 92, 540, 456}},
      {"peeking left keeps the left edge and centre",
       {1000, 100, 420, 440},
       "left",
       540,
       456,
       {1000, 92, 540, 456}},
      {"otherwise right and bottom edges",
       {700, 100, 420, 440},
       "none",
       540,
       456,
       {580, 100, 540, 456}},
      {"growing past the usable area is clamped into it",
       {850, 100, 420, 440},
       "none",
       810,
       684,
       {460, 86, 810, 684}},
      {"another edge name only keeps it on a screen",
       {850, 100, 420, 440},
       "",
       810,
       684,
       {460, 100, 810, 684}},
      {"halves round away from zero", {10, 10, 421, 441}, "right", 420, 440, {11, 11, 420, 440}},
      {"sizes below one become one", {100, 100, 420, 440}, "none", 0, -5, {519, 100, 1, 1}},
  };
  for (auto& c : cases) {
    Rect got = anchored_frame(c.frame, c.edge, {PRIMARY}, c.nw, c.nh);
    EXPECT_EQ(got, c.want) << c.what << ": got " << got.x << "," << got.y;
  }
}

TEST(Flip, BetweenTheDesktopsFormAndTheFlippedOne) {
  std::vector<platform::Screen> screens = {
      {"a#1", "A", {0, 0, 1280, 800}, {0, 30, 1280, 770}, 1, true},
      {"b#1", "B", {1280, -100, 1920, 1080}, {1280, -100, 1920, 1080}, 1, false},
  };
  Flip f = flip_of(screens);
  Rect tl{100, 50, 420, 440};
  Rect fl = to_flipped(tl, f);
  EXPECT_EQ(fl, (Rect{100, 310, 420, 440}));
  EXPECT_EQ(from_flipped(fl, f), tl);
  auto frames = screen_frames(screens);
  EXPECT_EQ(frames[0].visibleFrame, (Rect{0, 0, 1280, 770})) << "the panel is at the top";
  EXPECT_EQ(frames[1].frame, (Rect{1280, -180, 1920, 1080}));
  EXPECT_EQ(list_displays(screens)[1].id, "b#1");
}

TEST(RoundI32, HalvesAwayFromZeroSaturatingNaNZero) {
  EXPECT_EQ(round_i32(2.5), 3);
  EXPECT_EQ(round_i32(-2.5), -3);
  EXPECT_EQ(round_i32(NAN), 0);
  EXPECT_EQ(round_i32(1e12), INT32_MAX);
  EXPECT_EQ(round_i32(-1e12), INT32_MIN);
}
