#include "window/drag.h"

#include <gtest/gtest.h>

using namespace purrlin;
using namespace purrlin::window;
using namespace std::chrono;

namespace {

// One 1280 x 800 screen with a 30-point panel along its top.
const std::vector<ScreenFrames> SCREEN = {{{0, 0, 1280, 800}, {0, 0, 1280, 770}, 1}};
const Rect PET{500, 200, 420, 440};

}  // namespace

TEST(DragLimits, ShareOfTheWindowThatMayLeaveTheScreens) {
  auto l = drag_limits(SCREEN, PET);
  EXPECT_EQ(l.minX, -118);              // 28 % of 420, rounded
  EXPECT_EQ(l.maxX, 1280 - 420 + 118);  // the same share on the right
  EXPECT_EQ(l.minY, 299 - 440);         // 68 % must stay above the bottom
  EXPECT_EQ(l.maxY, 800 - 440 + 75);    // 17 % may go above the top
  // Two screens side by side: their union.
  auto two = SCREEN;
  two.push_back({{1280, 0, 1024, 768}, {1280, 0, 1024, 768}, 1});
  EXPECT_EQ(drag_limits(two, PET).maxX, 2304 - 420 + 118);
  // A tiny desktop still leaves 320 x 240 to move in.
  auto tiny = drag_limits({{{0, 0, 100, 100}, {0, 0, 100, 100}, 1}}, {0, 0, 10, 10});
  EXPECT_EQ(tiny.maxX, 320 - 10 + 3);
  EXPECT_EQ(drag_fallback_area(l, PET), (Rect{-118, -141, 1096 + 420, 576 + 440}));
}

TEST(CandidateEdge, OverhangCornerRuleAndFishing) {
  auto t = edge_thresholds(420);
  EXPECT_EQ(t.large, 101);
  EXPECT_EQ(t.small, 34);
  Rect fb{};
  struct Case {
    const char* what;
    Point cursor;
    double left;
    bool fishing;
    const char* want;
  };
  const Case cases[] = {
      {"inside the screen", {640, 400}, 500, false, "none"},
      {"a quarter past the right edge", {1200, 400}, 1280 - 420 + 101, false, "right"},
      {"not quite a quarter", {1200, 400}, 1280 - 420 + 100, false, "none"},
      {"the cursor at the edge needs only 8 %", {1275, 400}, 1280 - 420 + 34, false, "right"},
      {"a quarter past the left edge", {100, 400}, -101, false, "left"},
      {"near a corner: no edge", {1275, 700}, 1280 - 420 + 118, false, "none"},
      {"fishing: no edge", {1200, 400}, 1280 - 420 + 118, true, "none"},
  };
  for (auto& c : cases)
    EXPECT_EQ(candidate_edge(SCREEN, fb, c.cursor, c.left, t, c.fishing), c.want) << c.what;
}

TEST(PeekPreview, ShownAfterTheDwellAndNotAgainAtTheOriginEdge) {
  PeekPreview p("none");
  auto t0 = steady_clock::time_point(seconds(100));
  EXPECT_EQ(p.step("right", t0), std::nullopt);
  EXPECT_EQ(p.step("right", t0 + milliseconds(150)), std::nullopt);
  EXPECT_EQ(p.step("right", t0 + milliseconds(200)), "right");
  EXPECT_EQ(p.step("right", t0 + milliseconds(300)), std::nullopt) << "shown once";
  EXPECT_EQ(p.step("none", t0 + milliseconds(310)), "none");
  EXPECT_EQ(p.step("none", t0 + milliseconds(320)), std::nullopt);

  // Lifted from the right edge: dropping it back there does not peek again ...
  PeekPreview lifted("right");
  EXPECT_EQ(lifted.step("right", t0), std::nullopt);
  EXPECT_EQ(lifted.step("right", t0 + seconds(1)), std::nullopt);
  // ... until the cursor has left the edge's zone once.
  EXPECT_EQ(lifted.step("none", t0 + seconds(2)), std::nullopt);
  EXPECT_EQ(lifted.step("right", t0 + seconds(3)), std::nullopt);
  EXPECT_EQ(lifted.step("right", t0 + seconds(3) + milliseconds(200)), "right");
}

TEST(PeekOrigin, FlushWithTheEdgeInsideTheUsableHeight) {
  EXPECT_EQ(peek_origin(SCREEN, {1000, 200, 420, 440}, "right"), (Point{860, 200}));
  EXPECT_EQ(peek_origin(SCREEN, {-50, 500, 420, 440}, "left"), (Point{0, 330}));
  EXPECT_FALSE(peek_origin(SCREEN, PET, "none"));
  EXPECT_FALSE(peek_origin({}, PET, "left"));
}
