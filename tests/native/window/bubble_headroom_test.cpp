#include "window/bubble_headroom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/headless/headless.h"
#include "shell_wiring/fixture.h"
#include "window/pet_window.h"

using namespace purrlin;
using namespace purrlin::window;
using platform::Rect;

namespace {

// A 420 × 440 cat standing 500 points from the left and 300 from the top of a 1280 × 800 screen.
const Rect CAT{500, 300, 420, 440};
const Rect SCREEN{0, 0, 1280, 800};

}  // namespace

TEST(HeadroomFit, GrowsUpAndSidewaysAsFarAsTheScreenAllows) {
  struct Case {
    const char* what;
    Rect frame;
    Insets current;
    double top, side;
    Insets want;
  };
  const Case cases[] = {
      {"up", CAT, {}, 60, 0, {60, 0, 0}},
      {"no higher than the screen", {500, 40, 420, 440}, {}, 220, 0, {40, 0, 0}},
      {"touching the top", {500, 0, 420, 440}, {}, 50, 0, {0, 0, 0}},
      {"both sides", CAT, {}, 0, 41, {0, 20, 21}},
      {"5 points on the left", {5, 300, 420, 440}, {}, 0, 41, {0, 5, 36}},
      {"3 points on the right", {1280 - 423, 300, 420, 440}, {}, 0, 41, {0, 38, 3}},
      {"no room either side", {0, 300, 1280, 440}, {}, 10, 41, {10, 0, 0}},
      {"from a grown window", {480, 240, 460, 500}, {60, 20, 20}, 80, 40, {80, 20, 20}},
      {"back to none", {480, 240, 460, 500}, {60, 20, 20}, 0, 0, {0, 0, 0}},
  };
  for (auto& c : cases) {
    auto fit = fit_headroom(c.frame, c.current, SCREEN, c.top, c.side);
    EXPECT_EQ(fit.insets, c.want) << c.what;
    // The cat's area stays where it was.
    Rect base{c.frame.x + c.current.left, c.frame.y + c.current.top,
              c.frame.width - c.current.left - c.current.right, c.frame.height - c.current.top};
    Rect got = fit.frame.value_or(c.frame);
    EXPECT_EQ(got.x + fit.insets.left, base.x) << c.what;
    EXPECT_EQ(got.y + fit.insets.top, base.y) << c.what;
    EXPECT_EQ(got.y + got.height, base.y + base.height) << c.what;
    EXPECT_EQ(got.width, base.width + fit.insets.left + fit.insets.right) << c.what;
  }
}

TEST(HeadroomFit, KeepsTheWindowWhenNothingChangesAndHasNoRoomWithoutAScreen) {
  auto same = fit_headroom({480, 240, 460, 500}, {60, 20, 20}, SCREEN, 60.3, 40);
  EXPECT_FALSE(same.frame);
  EXPECT_EQ(same.insets, (Insets{60, 20, 20}));
  auto none = fit_headroom(CAT, {}, std::nullopt, 60, 40);
  EXPECT_FALSE(none.frame);
  EXPECT_EQ(none.insets, Insets{});
}

TEST(HeadroomFit, InsetsLeavingLessThan32PointsCountAsNone) {
  EXPECT_EQ(checked_insets({60, 10, 10}, 420, 440), (Insets{60, 10, 10}));
  EXPECT_EQ(checked_insets({407, 0, 0}, 420, 440), (Insets{407, 0, 0}));
  EXPECT_EQ(checked_insets({408, 0, 0}, 420, 440), Insets{});
  EXPECT_EQ(checked_insets({0, 200, 187}, 420, 440), (Insets{0, 200, 187}));
  EXPECT_EQ(checked_insets({0, 200, 188}, 420, 440), Insets{});
  EXPECT_EQ(checked_insets({420, 0, 0}, 420, 440), Insets{});
  constexpr int32_t MAX = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(check_insets_px({100, 10, 10}, 420, 440), (PxInsets{100, 10, 10}));
  EXPECT_EQ(check_insets_px({100, -50, 10}, 420, 440), (PxInsets{100, -50, 10}));
  EXPECT_EQ(check_insets_px({0, MAX, MAX}, 420, 440), PxInsets{});
  EXPECT_EQ(check_insets_px({408, 0, 0}, 420, 440), PxInsets{});
  EXPECT_EQ(check_insets_px({1, 1, 1}, 10, 10), PxInsets{});
}

TEST(HeadroomLog, KeysInTheirOrder) {
  EXPECT_EQ(
      insets_log_json({40, 0, 12.5, 420, 440, 3, false}),
      R"({"top":40.0,"left":0.0,"right":12.5,"baseWidth":420.0,"baseHeight":440.0,"epoch":3,"stale":false})");
}

namespace {

struct Headroom : ::testing::Test {
  HeadlessApp f;
  void SetUp() override {
    f.desktop().set_screens({platform::Screen{"0", "s", SCREEN, SCREEN, 1, true}});
    auto c = pet_window_config();
    c.position = platform::Point{CAT.x, CAT.y};
    ASSERT_TRUE(f.shell().create_window(c));
  }
  Rect frame() { return *f.shell().window_frame(PET_LABEL); }
  std::expected<BubbleInsetsLog, std::string> ask(std::optional<uint64_t> epoch, double top,
                                                  double side = 0, bool side_allowed = true) {
    return apply_bubble_headroom(f.app.windows, f.app.headroom, epoch, top, side, side_allowed);
  }
};

}  // namespace

TEST_F(Headroom, GrowsTheWindowAndReturnsItKeepingTheCatInPlace) {
  auto grown = ask(0, 500, 41);
  ASSERT_TRUE(grown) << grown.error();
  EXPECT_EQ(grown->top, 220);
  EXPECT_EQ(grown->left, 20);
  EXPECT_EQ(grown->right, 21);
  EXPECT_EQ(grown->baseWidth, 420);
  EXPECT_EQ(grown->baseHeight, 440);
  EXPECT_FALSE(grown->stale);
  EXPECT_EQ(frame().x, 480);
  EXPECT_EQ(frame().y, 80);
  EXPECT_EQ(frame().width, 461);
  EXPECT_EQ(frame().height, 660);
  EXPECT_EQ(f.app.headroom.px_top, 220);

  auto back = ask(0, 0, 0);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->top, 0);
  EXPECT_EQ(frame().x, CAT.x);
  EXPECT_EQ(frame().y, CAT.y);
  EXPECT_EQ(frame().width, CAT.width);
  EXPECT_EQ(frame().height, CAT.height);
}

TEST_F(Headroom, AnswersAnOldEpochAsStaleAndChangesNothing) {
  ASSERT_TRUE(ask(0, 60));
  reset_bubble_headroom(f.app.windows, f.app.headroom);
  auto events = f.shell().events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().event, "nilo-bubble-headroom-reset");
  EXPECT_EQ(events.back().target, "main");
  EXPECT_EQ(events.back().payload, "1");
  Rect before = frame();
  auto old = ask(0, 120);
  ASSERT_TRUE(old);
  EXPECT_TRUE(old->stale);
  EXPECT_EQ(old->epoch, 1u);
  EXPECT_EQ(frame().height, before.height);
}

TEST_F(Headroom, IgnoresSideRoomWhileTheStageIsOpen) {
  auto r = ask(std::nullopt, 30, 41, false);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->left, 0);
  EXPECT_EQ(r->right, 0);
  EXPECT_EQ(r->top, 30);
}

TEST_F(Headroom, CollapseReturnsToTheBaseFrameAndFailsWithoutAWindow) {
  ASSERT_TRUE(ask(0, 60, 20));
  collapse_bubble_headroom(f.app.windows, f.app.headroom);
  EXPECT_EQ(frame().height, CAT.height);
  EXPECT_EQ(frame().width, CAT.width);
  EXPECT_EQ(f.app.headroom.epoch, 1u);
  f.shell().destroy_window(PET_LABEL);
  auto gone = ask(std::nullopt, 10);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error(), "Pet window is closed");
}

TEST_F(Headroom, SyncRefitsAfterAMoveAndTellsThePage) {
  ASSERT_TRUE(ask(0, 100));
  // The pet was dragged up: its window reaches past the screen's top, 40 points above the cat.
  f.shell().set_window_position(PET_LABEL, {CAT.x, 40 - 100});
  sync_bubble_headroom(f.app.windows, f.app.headroom, true);
  auto events = f.shell().events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().event, "nilo-bubble-headroom-sync");
  EXPECT_EQ(
      events.back().payload,
      R"({"top":40.0,"left":0.0,"right":0.0,"baseWidth":420.0,"baseHeight":440.0,"epoch":1,"stale":false})");
  EXPECT_EQ(frame().y, 0);
  EXPECT_EQ(frame().height, 480);
  size_t n = events.size();
  sync_bubble_headroom(f.app.windows, f.app.headroom, true);
  EXPECT_EQ(f.shell().events().size(), n) << "nothing changed, nothing said";
}
