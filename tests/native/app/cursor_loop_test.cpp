#include "app/cursor_loop.h"

#include <gtest/gtest.h>

using namespace purrlin;
using namespace purrlin::app;

namespace {

// A 420 x 440 pet at (1000, 300), the default layout.
CursorView at(double x, double y) {
  CursorView v;
  v.frame = {1000, 300, 420, 440};
  v.cursor = {x, y};
  v.layout = "65";
  v.edge = "none";
  v.breed = "black";
  v.render_mode = "2d";
  v.hover_mode = "off";
  return v;
}

}  // namespace

TEST(LookAtCursor, ClicksPassExceptOverTheCat) {
  struct Case {
    const char* what;
    CursorView v;
    bool inside, over, ignores;
  };
  auto with = [](CursorView v, auto f) {
    f(v);
    return v;
  };
  const Case cases[] = {
      {"the transparent corner", at(1005, 305), true, false, true},
      {"the cat's body", at(1000 + 0.48 * 420, 300 + 0.49 * 440), true, true, false},
      {"outside the window", at(900, 305), false, false, true},
      {"Alt held over the transparent part", with(at(1005, 305), [](auto& v) { v.alt = true; }),
       true, false, false},
      {"a locked pet fades and lets clicks through over the cat",
       with(at(1000 + 0.48 * 420, 300 + 0.49 * 440),
            [](auto& v) {
              v.locked = true;
              v.hover_mode = "locked";
            }),
       true, true, true},
      {"the tail picker's toolbar takes clicks",
       with(at(1005, 305),
            [](auto& v) {
              v.picker = window::TailPickerAreas{{0, 0, 1, 0.1}, {0, 0.5, 1, 1}, {0.9, 0, 1, 0.1}};
            }),
       true, false, false},
      {"the update banner's band takes clicks",
       with(at(1005, 305), [](auto& v) { v.banner_height = 54; }), true, false, false},
      {"the page's own menu takes the whole window",
       with(at(1005, 305), [](auto& v) { v.whole_window = true; }), true, false, false},
      {"bubble room above the cat is outside its box",
       with(at(1005, 305), [](auto& v) { v.inset_top = 100; }), false, false, true},
  };
  for (auto& c : cases) {
    auto s = look_at_cursor(c.v);
    EXPECT_EQ(s.info.insideWindow, c.inside) << c.what;
    EXPECT_EQ(s.info.overCat, c.over) << c.what;
    EXPECT_EQ(s.ignores_mouse, c.ignores) << c.what;
  }
}

TEST(LookAtCursor, RelativeToTheCatsBox) {
  auto s = look_at_cursor(at(1210, 520));
  EXPECT_DOUBLE_EQ(s.info.relX, 0.5);
  EXPECT_DOUBLE_EQ(s.info.relY, 0.5);
  EXPECT_TRUE(s.near_window);
  EXPECT_FALSE(look_at_cursor(at(1000 - 0.2 * 420, 520)).near_window);
  // The sprite character sits in the bottom right of a window wider than its base.
  auto v = at(1000 + 630, 520);
  v.frame.width = 840;
  v.breed = "fintoro";
  EXPECT_DOUBLE_EQ(look_at_cursor(v).info.relX, 0.5);
}

TEST(ReportDue, FlagChangesAtOnceMovesAtARate) {
  using namespace std::chrono;
  window::WindowCursorInfo in{0.5, 0.5, true, false, false, false};
  ReportMemory m{in, {100, 100}, steady_clock::time_point(seconds(10))};
  auto t = m.at;
  EXPECT_TRUE(report_due({}, in, {100, 100}, t)) << "the first report";
  auto over = in;
  over.overCat = true;
  EXPECT_TRUE(report_due(m, over, {100, 100}, t)) << "a flag changed";
  EXPECT_FALSE(report_due(m, in, {110, 100}, t + milliseconds(10))) << "too soon";
  EXPECT_TRUE(report_due(m, in, {110, 100}, t + milliseconds(30)));
  EXPECT_FALSE(report_due(m, in, {101, 101}, t + milliseconds(100))) << "moved less than 2 px";
  auto out = in;
  out.insideWindow = false;
  ReportMemory m2{out, {100, 100}, t};
  EXPECT_FALSE(report_due(m2, out, {110, 100}, t + milliseconds(40)));
  EXPECT_TRUE(report_due(m2, out, {110, 100}, t + milliseconds(45)));
  // A game in front slows the reports from outside the window only.
  EXPECT_FALSE(report_due(m2, out, {110, 100}, t + milliseconds(89), true));
  EXPECT_TRUE(report_due(m2, out, {110, 100}, t + milliseconds(90), true));
  EXPECT_TRUE(report_due(m, in, {110, 100}, t + milliseconds(30), true));
}
