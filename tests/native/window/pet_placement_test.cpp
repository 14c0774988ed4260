#include "window/pet_placement.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "shell_wiring/fixture.h"
#include "window/pet_window.h"

using namespace purrlin;
using namespace purrlin::window;

namespace {

// Two screens side by side; the first has a 30-point panel along its top.
const std::vector<platform::Screen> TWO_SCREENS = {
    {"screen#1", "Left", {0, 0, 1280, 800}, {0, 30, 1280, 770}, 1, true},
    {"screen#2", "Right", {1280, 0, 1024, 768}, {1280, 0, 1024, 768}, 1, false},
};

struct Placed : HeadlessApp {
  explicit Placed(platform::Point at = {100, 100}) {
    desktop().set_screens(TWO_SCREENS);
    auto c = pet_window_config();
    c.position = at;
    EXPECT_TRUE(shell().create_window(c));
    windows.pet_visible = true;
    windows.tray_id.set("tray");
    platform::TrayConfig t;
    t.id = "tray";
    EXPECT_TRUE(shell().create_tray(t));
  }
  platform::Point pos() { return shell().window("main")->position; }
  settings::AppSettings settings() { return state.settings.get(); }
};

}  // namespace

TEST(SelectDisplay, MovesToTheCornerPinsAndChecksTheTrayItem) {
  Placed f;
  select_display(f.windows, std::string("screen#2"));
  // Right screen: x = 1280 + 1024 - 420 - 28, bottom 16 points above its bottom edge.
  EXPECT_EQ(f.pos(), (platform::Point{1856, 768 - 16 - 440}));
  auto s = f.settings();
  EXPECT_EQ(s.displayId, "screen#2");
  EXPECT_EQ(s.x, 1856);
  EXPECT_EQ(s.y, 312);
  EXPECT_EQ(s.macOriginX, 1856);
  EXPECT_EQ(s.macOriginY, 800 - 312 - 440);

  auto items = f.shell().tray_submenu("tray", DISPLAY_SUBMENU);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].id, "mac_display:screen#1");
  EXPECT_EQ(items[0].label, "Left（主显示器）");
  EXPECT_EQ(items[0].checked, false);
  EXPECT_EQ(items[1].label, "Right（显示器 2）");
  EXPECT_EQ(items[1].checked, true);
  EXPECT_EQ(items[2].id, "mac_display_free");
  EXPECT_EQ(items[2].label, "自由摆放");
  EXPECT_EQ(items[2].checked, false);

  // Free placement keeps the window where it is.
  select_display(f.windows, std::nullopt);
  EXPECT_EQ(f.pos(), (platform::Point{1856, 312}));
  EXPECT_FALSE(f.settings().displayId);
  EXPECT_EQ(f.shell().tray_submenu("tray", DISPLAY_SUBMENU)[2].checked, true);
}

TEST(DisplayItemLabel, PrimaryAndNumbered) {
  EXPECT_EQ(display_item_label("DP-1", 1), "DP-1（主显示器）");
  EXPECT_EQ(display_item_label("DP-1", 3), "DP-1（显示器 3）");
}

TEST(DisplaySelector, ListsDisplaysAndAStaleIdShowsTheFirst) {
  Placed f;
  EXPECT_EQ(display_selector_state(f.windows),
            R"({"supported":true,"selectedId":null,"displays":[)"
            R"({"id":"screen#1","name":"Left","index":1,"primary":true},)"
            R"({"id":"screen#2","name":"Right","index":2,"primary":false}]})");
  set_settings(f, [](settings::AppSettings& s) { s.displayId = "unplugged"; });
  auto state = json::Value::parse(display_selector_state(f.windows));
  EXPECT_EQ(state["selectedId"], "screen#1");
  EXPECT_EQ(json::Value::parse(display_selector_fallback(f.windows)),
            json::Value::parse(R"({"supported":true,"selectedId":"unplugged","displays":[]})"));
}

TEST(SavePetPosition, ADragOfMoreThanOnePointUnpins) {
  struct Case {
    double dx;
    bool pinned;
  };
  for (auto c : {Case{1, true}, Case{2, false}, Case{-2, false}}) {
    Placed f;
    select_display(f.windows, std::string("screen#2"));
    f.shell().set_window_position("main", {1856 + c.dx, 312});
    save_pet_position(f.windows);
    auto s = f.settings();
    EXPECT_EQ(s.displayId.has_value(), c.pinned) << c.dx;
    EXPECT_EQ(s.x, int32_t(1856 + c.dx));
    EXPECT_EQ(s.macOriginX, 1856 + c.dx);
    EXPECT_EQ(f.shell().tray_submenu("tray", DISPLAY_SUBMENU).back().checked, !c.pinned);
  }
}

TEST(InitialPlacement, PrecedenceAndPullingBack) {
  struct Case {
    const char* what;
    StartPlacement p;
    platform::Point want;
    bool reported;
  };
  const Case cases[] = {
      {"pinned display wins", {"screen#2", Point{10, 10}, std::pair{5, 5}}, {1856, 312}, false},
      {"saved origin on screen",
       {std::nullopt, Point{200, 300}, std::pair{5, 5}},
       {200, 800 - 300 - 440},
       false},
      {"saved origin off screen is pulled back",
       {std::nullopt, Point{1270, -430}, std::nullopt},
       {1280, 800 - 32 - 440},
       true},
      {"saved position with a corner visible is pulled back",
       {std::nullopt, std::nullopt, std::pair{2294, 758}},
       {2294 - (2294 + 420 - 2304), 768 - 440},
       true},
      {"nothing saved: the first display's corner", {}, {832, 800 - 16 - 440}, false},
  };
  for (auto& c : cases) {
    Placed f;
    auto r = initial_pet_placement(f.windows, c.p);
    EXPECT_EQ(f.pos(), c.want) << c.what;
    EXPECT_EQ(r.has_value(), c.reported) << c.what;
    if (r) {
      EXPECT_EQ(std::pair(r->x, r->y), std::pair(int32_t(c.want.x), int32_t(c.want.y)));
    }
  }
}

TEST(PetScale, GrowsUpAndLeftAndStaysOnScreen) {
  // The pet in the primary screen's corner; the widest layout at the largest scale.
  Placed f({832, 344});
  auto r = apply_pet_scale(f.windows, "108", 1.5);
  ASSERT_TRUE(r);
  auto w = f.shell().window("main");
  EXPECT_EQ(w->size, (platform::Size{810, 684}));
  // Right and bottom edges kept: 832 + 420 - 810, and 344 + 440 - 684.
  EXPECT_EQ(w->position, (platform::Point{442, 100}));
  EXPECT_EQ(std::pair(r->x, r->y), std::pair(442, 100));
  EXPECT_EQ(r->origin, (Point{442, 16}));

  // Peeking from the right edge keeps that edge and the vertical centre.
  f.windows.peek_edge.set("right");
  r = apply_pet_scale(f.windows, "65", 1.0);
  ASSERT_TRUE(r);
  EXPECT_EQ(f.pos(), (platform::Point{442 + 810 - 420, 100 + (684 - 440) / 2}));

  f.shell().destroy_window("main");
  EXPECT_FALSE(apply_pet_scale(f.windows, "108", 1.0)) << "no window, no position";
}

TEST(ResetPosition, ToTheCornerWithoutBringingAHiddenPetForward) {
  for (bool visible : {true, false}) {
    Placed f({5, 5});
    f.windows.pet_visible = visible;
    if (!visible) f.shell().hide_window("main");
    f.windows.peek_edge.set("left");
    reset_pet_position(f.windows);
    EXPECT_EQ(f.pos(), (platform::Point{832, 344}));
    EXPECT_EQ(f.shell().window("main")->visible, visible);
    EXPECT_EQ(f.windows.peek_edge.get(), "none");
    auto s = f.settings();
    EXPECT_EQ(s.x, 832);
    EXPECT_EQ(s.macOriginY, 16);
  }
}

TEST(ShowPlacement, PullsBackAndReports) {
  Placed f({5000, 5000});
  auto r = place_pet_on_show(f.windows, true);
  ASSERT_TRUE(r);
  EXPECT_EQ(f.pos(), (platform::Point{832, 344}));
  EXPECT_FALSE(place_pet_on_show(f.windows, true)) << "nothing moved, nothing to report";
}
