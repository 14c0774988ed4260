// The bubble room around everything that moves or resizes the pet: a drag, a peek, a new scale, a
// move to another display, a change of screen scale, saving the position and placing the menu.
#include <gtest/gtest.h>

#include "app/native_drag.h"
#include "fixture.h"
#include "window/bubble_headroom.h"
#include "window/menu_window.h"
#include "window/pet_placement.h"
#include "window/pet_window.h"

using namespace purrlin;
using namespace purrlin::window;

namespace {

constexpr auto SCREEN = PetOnOneScreen::SCREEN;
constexpr auto CAT = PetOnOneScreen::CAT;

struct Roomy : PetOnOneScreen {
  // The page asks for 100 points above the cat and 40 at the sides.
  void grow() {
    auto r = apply_bubble_headroom(windows, headroom, std::nullopt, 100, 40, true);
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(frame().height, CAT.height + 100);
  }
  std::vector<std::string> resets() {
    std::vector<std::string> out;
    for (auto& e : shell().events())
      if (e.event == "nilo-bubble-headroom-reset") out.push_back(e.target + ":" + e.payload);
    return out;
  }
  std::vector<std::string> syncs() { return payloads("nilo-bubble-headroom-sync"); }
};

}  // namespace

TEST(HeadroomWiring, ADragTakesTheRoomBackAndTellsThePage) {
  Roomy f;
  f.grow();
  // A press-position drag whose button is already up: it starts, takes the room, and settles.
  ASSERT_TRUE(app::run_native_drag(f.app, platform::Point{1100, 600}));
  EXPECT_EQ(f.frame(), CAT);
  EXPECT_FALSE(headroom_applied(f.headroom));
  ASSERT_EQ(f.resets().size(), 1u);
  EXPECT_EQ(f.resets()[0], "main:1");
  EXPECT_TRUE(f.syncs().empty()) << "no room left to sync after a drag that peeks nowhere";
  // The page's late answer to a request sent before the drag is stale now.
  auto late = apply_bubble_headroom(f.windows, f.headroom, 0, 100, 0, true);
  ASSERT_TRUE(late);
  EXPECT_TRUE(late->stale);
  EXPECT_EQ(f.frame(), CAT);
}

TEST(HeadroomWiring, SettlingAtAnEdgeDropsTheRoomAndSettlingNowhereSyncsIt) {
  {
    Roomy f;
    f.grow();
    f.windows.peek_preview.set("right");
    EXPECT_EQ(app::settle_peek_edge(f.app), "right");
    EXPECT_FALSE(headroom_applied(f.headroom));
    EXPECT_EQ(f.frame().width, CAT.width);
    EXPECT_EQ(f.frame().height, CAT.height);
    EXPECT_EQ(f.frame().x, SCREEN.width - CAT.width) << "flush with the right edge";
    EXPECT_FALSE(f.resets().empty());
  }
  {
    Roomy f;
    f.grow();
    // Dropped high: only 30 points are left above the cat.
    f.shell().set_window_position(PET_LABEL, {CAT.x - 20, 30 - 100});
    EXPECT_EQ(app::settle_peek_edge(f.app), "none");
    ASSERT_EQ(f.syncs().size(), 1u);
    EXPECT_EQ(f.frame().y, 0);
    EXPECT_EQ(f.frame().height, CAT.height + 30);
    EXPECT_TRUE(f.resets().empty());
  }
}

TEST(HeadroomWiring, ANewScaleOrDisplayStartsFromTheCatsOwnFrame) {
  struct Case {
    const char* what;
    std::function<void(Roomy&)> act;
    platform::Size want;
  };
  const Case cases[] = {
      {"scale 0.5",
       [](Roomy& f) { ASSERT_TRUE(apply_pet_scale(f.windows, "65", 0.5)); },
       {210, 220}},
      {"moved to the display's corner",
       [](Roomy& f) { select_display(f.windows, std::string("s1")); },
       {CAT.width, CAT.height}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Roomy f;
    f.grow();
    c.act(f);
    EXPECT_EQ(f.frame().width, c.want.width);
    EXPECT_EQ(f.frame().height, c.want.height);
    EXPECT_FALSE(headroom_applied(f.headroom));
    ASSERT_EQ(f.resets().size(), 1u);
    EXPECT_EQ(f.resets()[0], "main:2") << "collapsed, then reset once the window stands";
  }
}

TEST(HeadroomWiring, AChangeOfScreenScaleDropsTheRoom) {
  Roomy f;
  window::watch_pet_window(f.windows);
  f.shell().fire_window_event(PET_LABEL, platform::WindowEvent::ScaleChanged);
  EXPECT_TRUE(f.resets().empty()) << "nothing to drop";
  f.grow();
  f.shell().fire_window_event(PET_LABEL, platform::WindowEvent::ScaleChanged);
  EXPECT_EQ(f.frame(), CAT);
  EXPECT_EQ(f.resets().size(), 1u);
}

TEST(HeadroomWiring, SavedPositionAndMenuPlaceAreTheCatsNotTheRooms) {
  Roomy f;
  f.grow();
  ASSERT_NE(f.frame().x, CAT.x);
  save_pet_position(f.windows);
  auto s = f.state.settings.get();
  EXPECT_EQ(s.x, CAT.x);
  EXPECT_EQ(s.y, CAT.y);
  EXPECT_EQ(s.macOriginX, CAT.x);
  EXPECT_EQ(s.macOriginY, SCREEN.height - CAT.y - CAT.height);

  auto in = popup_inputs(f.windows, std::nullopt, false);
  ASSERT_TRUE(in);
  EXPECT_EQ(in->inset_top, 100);
  EXPECT_EQ(in->inset_left, 20);
  EXPECT_EQ(in->inset_right, 20);
  auto grown = popup_geometry(*in);
  apply_bubble_headroom(f.windows, f.headroom, std::nullopt, 0, 0, true);
  auto base = popup_inputs(f.windows, std::nullopt, false);
  ASSERT_TRUE(base);
  auto plain = popup_geometry(*base);
  EXPECT_EQ(grown.x, plain.x);
  EXPECT_EQ(grown.y, plain.y);
}

TEST(PetFrameCache, ProgrammaticMovesMakeTheLoopReadTheFrameAgain) {
  Roomy f;
  window::watch_pet_window(f.windows);
  auto age = std::chrono::milliseconds(1000);
  auto now = [] { return PetFrameCache::Clock::now(); };
  EXPECT_FALSE(f.windows.frame_cache.fresh(now(), age)) << "empty until the loop reads";
  auto first = pet_frame_for_loop(f.windows, age, true);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->frame, CAT);
  EXPECT_TRUE(first->visible);
  ASSERT_TRUE(f.windows.frame_cache.fresh(now(), age));

  // The desktop moved it and said so: the cache follows.
  f.shell().set_window_position(PET_LABEL, {900, 400});
  f.shell().fire_window_event(PET_LABEL, platform::WindowEvent::Moved);
  auto followed = f.windows.frame_cache.fresh(now(), age);
  ASSERT_TRUE(followed);
  EXPECT_EQ(followed->frame.x, 900);

  // Our own moves make it stale; an event after one does not bring it back.
  struct Case {
    const char* what;
    std::function<void()> move;
  };
  const Case cases[] = {
      {"set_pet_origin", [&] { set_pet_origin(f.windows, 10, 10); }},
      {"bubble room", [&] { f.grow(); }},
      {"select_display", [&] { select_display(f.windows, std::string("s1")); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(pet_frame_for_loop(f.windows, age, true));
    c.move();
    EXPECT_FALSE(f.windows.frame_cache.fresh(now(), age));
    f.shell().fire_window_event(PET_LABEL, platform::WindowEvent::Moved);
    EXPECT_FALSE(f.windows.frame_cache.fresh(now(), age));
    auto read = pet_frame_for_loop(f.windows, age, true);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->frame, *f.shell().window_frame(PET_LABEL));
  }

  set_pet_visibility(f.windows, false);
  auto hidden = pet_frame_for_loop(f.windows, age, true);
  ASSERT_TRUE(hidden);
  EXPECT_FALSE(hidden->visible);
  EXPECT_FALSE(pet_frame_for_loop(f.windows, std::chrono::milliseconds(-1), true)->visible)
      << "read again from the window, still hidden";
}
