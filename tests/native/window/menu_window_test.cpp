#include "window/menu_window.h"

#include <gtest/gtest.h>

#include <vector>

#include "shell_wiring/fixture.h"
#include "window/pet_window.h"

using namespace purrlin;
using namespace purrlin::window;

namespace {

const Rect WORK{0, 0, 1280, 770};

PopupInputs at(Rect pet, std::optional<Rect> work = WORK) {
  PopupInputs in;
  in.pet = pet;
  in.work_area = work;
  return in;
}

}  // namespace

TEST(PopupGeometry, SidePreferenceAndHeight) {
  auto with = [](PopupInputs in, auto f) {
    f(in);
    return in;
  };
  struct Case {
    const char* what;
    PopupInputs in;
    int32_t x, y;
    double height;
  };
  const Case cases[] = {
      {"left of the cat, bottoms aligned", at({832, 250, 420, 440}), 524, 82, 608},
      {"no room on the left: right of the cat", at({100, 250, 420, 440}), 530, 82, 608},
      {"bottom kept 46 points above the work area's end", at({100, 300, 420, 440}), 530, 106, 608},
      {"no room either side: centred above, 10 higher than the pet",
       at({0, 700, 1280, 200}, Rect{0, 0, 1280, 1000}), 491, 82, 608},
      {"no room anywhere: over the pet, on the roomier side", at({0, 100, 1280, 400}), 972, 10,
       608},
      {"a span narrower than 20 is ignored",
       with(at({300, 250, 420, 440}),
            [](auto& i) {
              i.bounds = VisualBounds{100, 110};
            }),
       730, 82, 608},
      {"a narrow span is widened to 120",
       with(at({300, 250, 420, 440}),
            [](auto& i) {
              i.bounds = VisualBounds{0, 50};
            }),
       430, 82, 608},
      {"fishing: 64 % of the pet",
       with(at({300, 250, 420, 440}), [](auto& i) { i.fishing = true; }), 579, 82, 608},
      {"speech-bubble room is not the cat",
       with(at({280, 200, 440, 490}),
            [](auto& i) {
              i.inset_left = 20;
              i.inset_top = 50;
            }),
       730, 82, 608},
      {"a low work area makes the menu shorter", at({832, 0, 420, 440}, Rect{0, 0, 1280, 450}), 524,
       14, 380},
      {"the height never goes below 360", at({832, 0, 420, 440}, Rect{0, 0, 1280, 300}), 524, 10,
       360},
      {"no monitor: 1920 x 1030 without the bottom keep", at({832, 250, 420, 440}, std::nullopt),
       524, 82, 608},
  };
  for (auto& c : cases) {
    auto g = popup_geometry(c.in);
    EXPECT_EQ(std::pair(g.x, g.y), std::pair(c.x, c.y)) << c.what;
    EXPECT_EQ(g.height, c.height) << c.what;
    EXPECT_EQ(g.width, 298) << c.what;
  }
}

TEST(PopupGeometry, ScaleTwoOnA768PointWorkArea) {
  PopupInputs in = at({1000, 400, 840, 880}, Rect{0, 0, 2560, 1536});
  in.scale = 2;
  auto g = popup_geometry(in);
  EXPECT_EQ(g.height, 608);
  EXPECT_EQ(g.physical_width, 596);
  EXPECT_EQ(g.physical_height, 1216);
  EXPECT_EQ(g.x, 1000 - 596 - 20);
}

TEST(VisualBoundsJson, ArrayObjectOrNothing) {
  struct Case {
    const char* json;
    std::optional<std::pair<double, double>> want;
  };
  const Case cases[] = {{"[1, 2.5]", std::pair(1.0, 2.5)},
                        {R"({"left":3,"right":4,"top":9})", std::pair(3.0, 4.0)},
                        {"null", std::nullopt},
                        {"[1]", std::nullopt}};
  for (auto& c : cases) {
    auto b = visual_bounds_from_json(c.json);
    ASSERT_EQ(b.has_value(), c.want.has_value()) << c.json;
    if (b) {
      EXPECT_EQ(std::pair(b->left, b->right), *c.want) << c.json;
    }
  }
}

TEST(TrayPopupFrame, UnderTheAnchorInsideTheVisibleFrame) {
  const Rect frame{0, 0, 1440, 900}, visible{0, 0, 1440, 875};
  EXPECT_EQ(tray_popup_frame(frame, visible, 1000, 900), (Rect{851, 258, 298, 608}));
  // Near the right edge the menu stays 10 points inside.
  EXPECT_EQ(tray_popup_frame(frame, visible, 1435, 900).x, 1440 - 298 - 10);
  // A short screen gives a shorter menu.
  EXPECT_EQ(tray_popup_frame({0, 0, 800, 400}, {0, 0, 800, 375}, 400, 400).height, 360);
}

namespace {

struct PetApp : HeadlessApp {
  PetApp() {
    auto c = pet_window_config();
    c.position = platform::Point{832, 250};
    EXPECT_TRUE(shell().create_window(c));
  }
  bool menu_shown() {
    auto w = shell().window(MENU_LABEL);
    return w && w->visible;
  }
};

}  // namespace

TEST(ContextMenu, OpensBesideThePetAndFailsWithoutIt) {
  HeadlessApp none;
  auto r = show_menu_window(none.windows, {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "menu_geometry returned None");

  PetApp f;
  ASSERT_TRUE(show_menu_window(f.windows, {}));
  auto w = f.shell().window(MENU_LABEL);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->visible);
  EXPECT_EQ(w->config.title, "Purrlin Menu");
  // Left of the pet on the 1920 x 1080 screen, bottoms aligned.
  EXPECT_EQ(w->position, (platform::Point{832 - 298 - 10, 250 + 440 - 608}));
  EXPECT_EQ(f.windows.pet_level, LEVEL_FLOATING);
  EXPECT_EQ(f.shell().events().back().event, "nilo-menu-opened");
}

TEST(ContextMenu, ASecondOpeningWhileOneBuildsReturnsQuietly) {
  PetApp f;
  f.windows.menu.window_creating = true;
  EXPECT_TRUE(show_menu_window(f.windows, {}));
  EXPECT_FALSE(f.shell().has_window(MENU_LABEL));
}

TEST(ContextMenu, FocusLossClosesOnlyAfterTheGraceAndWhenNotRefocused) {
  PetApp f;
  ASSERT_TRUE(show_menu_window(f.windows, {}));
  auto now = std::chrono::steady_clock::now();
  struct Case {
    std::chrono::milliseconds since_open;
    bool focused, keep_open, closes;
  };
  const Case cases[] = {{std::chrono::milliseconds(200), false, false, false},
                        {std::chrono::milliseconds(400), true, false, false},
                        {std::chrono::milliseconds(400), false, true, false},
                        {std::chrono::milliseconds(400), false, false, true}};
  for (auto& c : cases) {
    f.windows.menu.open = true;
    f.windows.menu.opened_at.set(now - c.since_open);
    f.windows.menu.focused = c.focused;
    f.windows.wardrobe.keep_open = c.keep_open;
    dismiss_menu_window(f.windows);
    EXPECT_EQ(!f.windows.menu.open, c.closes) << c.since_open.count();
  }
  EXPECT_FALSE(f.menu_shown());
  EXPECT_EQ(f.windows.pet_level, LEVEL_STATUS);
}

TEST(ContextMenu, ReleasedAfterHidingUnlessReopened) {
  PetApp f;
  ASSERT_TRUE(show_menu_window(f.windows, {}));
  hide_menu_window(f.windows);
  uint64_t g = f.windows.menu.generation;
  ASSERT_TRUE(show_menu_window(f.windows, {}));
  EXPECT_FALSE(release_menu_if_due(f.windows, g)) << "reopened: kept";
  hide_menu_window(f.windows);
  EXPECT_FALSE(release_menu_if_due(f.windows, g)) << "an older timer does nothing";
  f.windows.menu.window_creating = true;
  EXPECT_FALSE(release_menu_if_due(f.windows, f.windows.menu.generation));
  f.windows.menu.window_creating = false;
  EXPECT_TRUE(release_menu_if_due(f.windows, f.windows.menu.generation));
  EXPECT_FALSE(f.shell().has_window(MENU_LABEL));
}

// The wardrobe hides when it loses focus only after its grace, not while it is kept open (until
// it has had focus again) and not when focus came back before the posted step.
TEST(WardrobeWindow, FocusLossHidesOnlyAfterTheGraceAndWhenNotRefocused) {
  using platform::WindowEvent;
  using std::chrono::milliseconds;
  PetApp f;
  auto shown = [&] {
    auto w = f.shell().window(WARDROBE_LABEL);
    return w && w->visible;
  };
  struct Case {
    const char* what;
    milliseconds since_open;
    std::vector<WindowEvent> events;
    bool keep_open, hides;
  };
  const Case cases[] = {
      {"within the grace", milliseconds(200), {WindowEvent::Unfocused}, false, false},
      {"after the grace", milliseconds(400), {WindowEvent::Unfocused}, false, true},
      {"refocused before the step",
       milliseconds(400),
       {WindowEvent::Unfocused, WindowEvent::Focused},
       false,
       false},
      {"kept open", milliseconds(400), {WindowEvent::Unfocused}, true, false},
      {"kept open, then focused and left",
       milliseconds(400),
       {WindowEvent::Unfocused, WindowEvent::Focused, WindowEvent::Unfocused},
       true,
       true},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(show_wardrobe_window(f.windows, {})) << c.what;
    ASSERT_TRUE(shown()) << c.what;
    f.shell().fire_window_event(WARDROBE_LABEL, WindowEvent::Focused);
    f.windows.wardrobe.keep_open = c.keep_open;
    f.windows.wardrobe.opened_at.set(std::chrono::steady_clock::now() - c.since_open);
    for (auto e : c.events) f.shell().fire_window_event(WARDROBE_LABEL, e);
    close_wardrobe_if_unfocused(f.windows);  // the step a focus loss posts
    EXPECT_EQ(!shown(), c.hides) << c.what;
    EXPECT_EQ(f.windows.wardrobe.open.load(), !c.hides) << c.what;
  }
}

TEST(WardrobeWindow, ReopeningReusesTheWindowAndASecondOpeningWhileOneBuildsGivesUp) {
  PetApp f;
  f.windows.wardrobe.window_creating = true;
  EXPECT_TRUE(show_wardrobe_window(f.windows, {}));
  EXPECT_FALSE(f.shell().has_window(WARDROBE_LABEL));
  f.windows.wardrobe.window_creating = false;

  ASSERT_TRUE(show_wardrobe_window(f.windows, {}));
  auto first = f.shell().window(WARDROBE_LABEL);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->config.title, "Purrlin Wardrobe");
  EXPECT_EQ(first->config.url, "wardrobe.html");
  hide_wardrobe_window(f.windows);
  EXPECT_FALSE(f.shell().window(WARDROBE_LABEL)->visible);
  ASSERT_TRUE(show_wardrobe_window(f.windows, {}));
  EXPECT_TRUE(f.shell().window(WARDROBE_LABEL)->visible);
  size_t opened = 0;
  for (const auto& e : f.shell().events()) opened += e.event == "nilo-wardrobe-opened";
  EXPECT_EQ(opened, 2u);
  EXPECT_FALSE(f.menu_shown());
}
