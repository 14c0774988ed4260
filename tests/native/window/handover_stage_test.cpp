#include "window/handover_stage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>

#include "platform/headless/headless.h"
#include "shell_wiring/fixture.h"
#include "window/bubble_headroom.h"
#include "window/menu_window.h"
#include "window/pet_window.h"

using namespace purrlin;
using namespace purrlin::window;
using platform::Rect;

TEST(StageRules, BaseSizeKeepsAWindowWithinEightPixelsOfItsBase) {
  struct Case {
    int32_t w, h;
    double bw, bh, f;
    std::pair<int32_t, int32_t> want;
  };
  const Case cases[] = {
      {420, 440, 420, 440, 1, {420, 440}},
      {428, 448, 420, 440, 1, {428, 448}},
      {429, 449, 420, 440, 1, {420, 440}},
      {0, 0, 420, 440, 1, {420, 440}},
      {1000, 880, 420, 440, 2, {840, 880}},
      // Tiny bases count as 60 points; an unusable factor as 1.
      {10, 10, 20, 20, std::numeric_limits<double>::quiet_NaN(), {10, 10}},
      {100, 100, 20, 20, 0.05, {60, 60}},
  };
  for (auto& c : cases) {
    EXPECT_EQ(base_stage_size_px(c.w, c.h, c.bw, c.bh, c.f), c.want) << c.w << "x" << c.h;
  }
}

TEST(StageRules, ExtraWidthIsCappedByTheScaleAndTheRoom) {
  // Scale 1, two pixels per point, 900 points of room: 470 points, 940 pixels.
  EXPECT_EQ(stage_extra_px(1, 2, 420, 420, 900), 940);
  // The scale setting counts up to 1.5: 705 points.
  EXPECT_EQ(stage_extra_px(2.0, 1, 420, 420, 900), 705);
  EXPECT_EQ(stage_extra_px(0.1, 1, 420, 420, 900), 94);
  // Flush against the right edge: nothing; a window already wider counts its own extra.
  EXPECT_EQ(stage_extra_px(1, 1, 420, 420, 0), 0);
  EXPECT_EQ(stage_extra_px(1, 1, 520, 420, 30.7), 130);
  EXPECT_EQ(stage_extra_px(std::numeric_limits<double>::quiet_NaN(), 1, 420, 420, 900), 470);
}

TEST(StageRules, BoundsKeysInTheirOrder) {
  EXPECT_EQ(stage_bounds_json({420, 440, 890, 440, 0, 0}),
            R"({"baseWidth":420.0,"baseHeight":440.0,"width":890.0,"height":440.0,)"
            R"("offsetX":0.0,"offsetY":0.0})");
}

namespace {

const Rect SCREEN{0, 0, 1920, 1080};

struct Stage : ::testing::Test {
  HeadlessApp f;
  std::atomic<bool> dragging{false}, fishing{false};
  void SetUp() override {
    f.desktop().set_screens({platform::Screen{"0", "s", SCREEN, SCREEN, 1, true}});
    place(500);
  }
  void place(double x) {
    auto c = pet_window_config();
    c.position = platform::Point{x, 300};
    if (f.shell().has_window(PET_LABEL)) f.shell().destroy_window(PET_LABEL);
    ASSERT_TRUE(f.shell().create_window(c));
  }
  Rect frame() { return *f.shell().window_frame(PET_LABEL); }
  std::expected<StageBounds, std::string> begin(uint64_t id) {
    return begin_handover_stage(f.windows, f.stage, id, {dragging, fishing});
  }
  std::vector<platform::headless::EmittedEvent> events_named(std::string_view name) {
    std::vector<platform::headless::EmittedEvent> out;
    for (auto& e : f.shell().events())
      if (e.event == name) out.push_back(e);
    return out;
  }
};

}  // namespace

TEST_F(Stage, WidensToTheRightAndGivesTheWidthBack) {
  auto b = begin(7);
  ASSERT_TRUE(b) << b.error();
  EXPECT_EQ(b->baseWidth, 420);
  EXPECT_EQ(b->baseHeight, 440);
  EXPECT_EQ(b->width, 890);
  EXPECT_EQ(b->height, 440);
  EXPECT_EQ(frame(), (Rect{500, 300, 890, 440}));
  EXPECT_TRUE(stage_active(f.stage));
  EXPECT_EQ(stage_base_width(f.stage, 2, 999), 840);

  ASSERT_TRUE(end_handover_stage_on_main(f.windows, f.stage, 7, false));
  EXPECT_EQ(frame(), (Rect{500, 300, 420, 440}));
  EXPECT_FALSE(stage_active(f.stage));
  EXPECT_EQ(stage_base_width(f.stage, 2, 999), 999);
  EXPECT_TRUE(events_named("nilo-handover-stage-cancelled").empty()) << "an asked end is quiet";
}

TEST_F(Stage, PopupsStandBesideTheCatNotBesideTheStage) {
  // Near the left edge the menu goes right of the cat: 100 + 420 + 10.
  place(100);
  auto where = [&] {
    auto in = popup_inputs(f.windows, std::nullopt, false);
    EXPECT_TRUE(in);
    return in ? popup_geometry(*in).x : -1;
  };
  ASSERT_TRUE(begin(5));
  ASSERT_EQ(frame().width, 890);
  EXPECT_EQ(where(), 530);
  ASSERT_TRUE(end_handover_stage_on_main(f.windows, f.stage, 5, false));
  EXPECT_EQ(where(), 530);
}

TEST_F(Stage, RepeatingTheOpenIdAnswersTheSameBoundsWithoutResizing) {
  ASSERT_TRUE(begin(3));
  // Moved by hand meanwhile: a second resize would show.
  f.shell().set_window_size(PET_LABEL, {700, 440});
  auto again = begin(3);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->width, 890);
  EXPECT_EQ(frame().width, 700);
}

TEST_F(Stage, FlushAgainstTheRightEdgeOpensNoStage) {
  place(1920 - 420);
  auto b = begin(1);
  ASSERT_TRUE(b) << b.error();
  EXPECT_EQ(b->width, b->baseWidth);
  EXPECT_FALSE(stage_active(f.stage));
  EXPECT_EQ(frame().width, 420);
}

TEST_F(Stage, OldIdsAndRefusalsSayWhyAndStillUseTheirId) {
  auto settings_off = [&] { set_settings(f, [](auto& s) { s.oskelHandover = false; }); };
  struct Case {
    const char* why;
    std::function<void()> arrange;
    uint64_t id;
    std::string want;
  };
  const Case cases[] = {
      {"dragged", [&] { dragging = true; }, 10, "Pet is being dragged"},
      {"fishing", [&] { dragging = false, fishing = true; }, 11,
       "Handover is disabled while fishing"},
      {"switched off", [&] { fishing = false, settings_off(); }, 12,
       "Handover animation is disabled"},
      {"same id again", [] {}, 12, "Stage request has ended"},
      {"older id", [] {}, 4, "Stage request has ended"},
      {"no window", [&] { f.shell().destroy_window(PET_LABEL); }, 13, "Pet window is closed"},
  };
  uint64_t highest = 0;
  for (auto& c : cases) {
    c.arrange();
    highest = std::max(highest, c.id);
    auto r = begin(c.id);
    ASSERT_FALSE(r) << c.why;
    EXPECT_EQ(r.error(), c.want) << c.why;
    EXPECT_EQ(f.stage.lastRequestedId, highest) << c.why;
  }
  EXPECT_FALSE(stage_active(f.stage));
}

TEST_F(Stage, ARefusedRequestHasClosedTheOldStageAndDroppedTheHeadroom) {
  ASSERT_TRUE(begin(1));
  ASSERT_TRUE(apply_bubble_headroom(f.windows, f.headroom, std::nullopt, 60, 0, false));
  EXPECT_EQ(frame().height, 500);
  dragging = true;
  auto r = begin(2);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Pet is being dragged");
  EXPECT_FALSE(stage_active(f.stage));
  EXPECT_EQ(frame(), (Rect{500, 300, 420, 440}));
  EXPECT_FALSE(headroom_applied(f.headroom));
  EXPECT_FALSE(events_named("nilo-bubble-headroom-reset").empty());
}

TEST_F(Stage, EndingAnotherIdOnlyRaisesTheLastRequestedId) {
  ASSERT_TRUE(begin(5));
  ASSERT_TRUE(end_handover_stage_on_main(f.windows, f.stage, 9, false));
  EXPECT_TRUE(stage_active(f.stage));
  EXPECT_EQ(f.stage.lastRequestedId, 9u);
  EXPECT_EQ(frame().width, 890);
  auto late = begin(8);
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error(), "Stage request has ended");
}

TEST_F(Stage, AnAbortOrAScaleChangeCancelsTheStageAndTellsThePage) {
  watch_stage_scale(f.windows, f.stage);
  for (bool by_scale : {false, true}) {
    uint64_t id = by_scale ? 21 : 20;
    ASSERT_TRUE(begin(id));
    if (by_scale) {
      f.shell().fire_window_event(PET_LABEL, platform::WindowEvent::ScaleChanged);
      EXPECT_TRUE(stage_active(f.stage)) << "ended by a task of its own";
      // Runs the posted task: the loop works through its queue, then ends.
      f.shell().exit(0);
      f.shell().run({}, {});
    } else {
      abort_handover_stage(f.windows, f.stage);
    }
    EXPECT_FALSE(stage_active(f.stage));
    EXPECT_EQ(frame().width, 420);
    auto cancelled = events_named("nilo-handover-stage-cancelled");
    ASSERT_FALSE(cancelled.empty());
    EXPECT_EQ(cancelled.back().target, "main");
    EXPECT_EQ(cancelled.back().payload, R"({"stageId":)" + std::to_string(id) + "}");
  }
  size_t n = events_named("nilo-handover-stage-cancelled").size();
  abort_handover_stage(f.windows, f.stage);
  EXPECT_EQ(events_named("nilo-handover-stage-cancelled").size(), n)
      << "nothing open, nothing said";
}

TEST_F(Stage, ANewStageFirstGivesBackTheOldOne) {
  ASSERT_TRUE(begin(1));
  // The screen shrank meanwhile: the new stage has less room.
  f.desktop().set_screens(
      {platform::Screen{"0", "s", {0, 0, 1200, 1080}, {0, 0, 1200, 1080}, 1, true}});
  auto b = begin(2);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->width, 700);
  EXPECT_EQ(frame().width, 700);
  EXPECT_EQ(f.stage.activeStageId, 2u);
}

TEST_F(Stage, ARestoreNarrowsOnlyAWindowMoreThan16PixelsTooWide) {
  f.shell().set_window_size(PET_LABEL, {436, 440});
  restore_base_window_width(f.windows, f.stage);
  EXPECT_EQ(frame().width, 436);
  f.shell().set_window_size(PET_LABEL, {437, 440});
  restore_base_window_width(f.windows, f.stage);
  EXPECT_EQ(frame().width, 420);
  // Not while a stage is open.
  ASSERT_TRUE(begin(1));
  restore_base_window_width(f.windows, f.stage);
  EXPECT_EQ(frame().width, 890);
}
