// The drag commands against one another: a drag started while another runs, the page's dragging
// flag during a native drag, the peek edge a drag takes away and the settle after it.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "app/native_drag.h"
#include "fixture.h"
#include "window/pet_window.h"

using namespace purrlin;
using namespace purrlin::window;
using namespace std::chrono_literals;

namespace {

constexpr auto SCREEN = PetOnOneScreen::SCREEN;
constexpr auto CAT = PetOnOneScreen::CAT;
constexpr uint32_t LEFT_BUTTON = 1;

struct Dragged : PetOnOneScreen {
  platform::headless::HeadlessInput& input() {
    return static_cast<platform::headless::HeadlessInput&>(*p->input);
  }
};

}  // namespace

TEST(DragWiring, ASecondDragWaitsForThePageAndIsRefusedForAPress) {
  Dragged f;
  f.input().set_buttons_down(LEFT_BUTTON);
  f.windows.native_drag_active = true;  // a drag already runs
  EXPECT_FALSE(app::run_native_drag(f.app, platform::Point{1100, 600}))
      << "a press-position drag gives up at once";

  auto page = std::async(std::launch::async, [&] { return app::run_native_drag(f.app, {}); });
  EXPECT_EQ(page.wait_for(60ms), std::future_status::timeout) << "the page's drag waits";
  // The running drag ends as it would: the button comes up, then the loop lets go.
  f.input().set_buttons_down(0);
  f.windows.native_drag_active = false;
  ASSERT_EQ(page.wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(page.get()) << "and answers true once the running drag ends";
  EXPECT_EQ(f.frame(), CAT) << "without moving the window a second time";
}

TEST(DragWiring, ThePagesDraggingFlagCannotEndANativeDrag) {
  struct Case {
    const char* what;
    bool native_running;
    bool before, asked, after;
  };
  const Case cases[] = {
      {"page drag starts", false, false, true, true},
      {"page drag ends", false, true, false, false},
      {"page says false during a native drag", true, true, false, true},
      {"page says true during a native drag", true, true, true, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Dragged f;
    f.windows.native_drag_active = c.native_running;
    f.state.dragging = c.before;
    app::apply_dragging_flag(f.app, c.asked);
    EXPECT_EQ(f.state.dragging.load(), c.after);
  }
}

TEST(DragWiring, PickingUpAPeekingPetEndsThePeekAtOnceAndADropNowhereKeepsNone) {
  Dragged f;
  f.windows.peek_edge.set("left");
  // The button is already up: the drag starts from the press and settles where it is.
  ASSERT_TRUE(app::run_native_drag(f.app, platform::Point{1100, 600}));
  auto edges = f.payloads("nilo-peek-edge");
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges[0], "\"none\"") << "picked up";
  EXPECT_EQ(edges[1], "\"none\"") << "settled nowhere";
  EXPECT_EQ(f.windows.peek_edge.get(), "none");
  EXPECT_EQ(f.payloads("nilo-native-drag"), (std::vector<std::string>{"true", "false"}));
  EXPECT_EQ(f.frame(), CAT) << "no snap";
  EXPECT_FALSE(f.state.dragging.load());
  EXPECT_FALSE(f.windows.native_drag_active.load());
}

TEST(DragWiring, TheSettleAfterAPressDragAnswersTheStoredEdgeOnce) {
  Dragged f;
  ASSERT_TRUE(app::run_native_drag(f.app, platform::Point{1100, 600}));
  ASSERT_EQ(f.windows.peek_edge.get(), "none");
  auto events = f.shell().events().size();

  // The page's settle call after that drag answers what the drag settled, even with a preview
  // standing: no snap, no new events.
  f.windows.peek_preview.set("right");
  EXPECT_EQ(app::resolve_peek_edge_after_drag(f.app), "none");
  EXPECT_EQ(f.frame(), CAT);
  EXPECT_EQ(f.shell().events().size(), events);

  // A settle after a page drag settles afresh: the previewed edge, flush with it.
  EXPECT_EQ(app::resolve_peek_edge_after_drag(f.app), "right");
  EXPECT_EQ(f.frame().x, SCREEN.width - CAT.width);
  EXPECT_EQ(f.payloads("nilo-peek-edge").back(), "\"right\"");
}
