#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "app/app_tray.h"
#include "app/i18n.h"
#include "core/json.h"
#include "fixture.h"
#include "window/menu_window.h"
#include "window/pet_window.h"

using namespace purrlin;
using namespace purrlin::app;
using platform::Point;
using platform::Rect;
using platform::Screen;

TEST(TrayIcon, BuiltWithOurIconAndPlainTooltipInEveryLanguage) {
  for (const char* lang : {"auto", "en-US", "zh-CN", "ja-JP", "de-DE", "xx"}) {
    HeadlessApp f;
    ASSERT_TRUE(build_tray_icon(f.app, lang)) << lang;
    auto tray = f.shell().tray(TRAY_ID);
    ASSERT_TRUE(tray) << lang;
    EXPECT_EQ(tray->tooltip, "Purrlin") << lang;
    EXPECT_EQ(tray->png, tray_icon_png());
    EXPECT_NE(tray->item_label, "tray.open_menu") << lang;
  }
}

TEST(TrayIcon, TextsFollowLanguageAndPauseOnEveryRefreshPath) {
  HeadlessApp f;
  ASSERT_TRUE(build_tray_icon(f.app, "en-US"));
  EXPECT_EQ(f.shell().tray(TRAY_ID)->item_label, "Open Menu");

  set_settings(f, [](settings::AppSettings& s) { s.language = "de-DE"; });
  f.state.paused = true;
  // A change of the cats refreshes through the listener; the payload is not read.
  f.shell().emit("", "nilo-cats", "not json");
  auto tray = f.shell().tray(TRAY_ID);
  EXPECT_EQ(tray->tooltip, "Purrlin (" + translate("de-DE", "tray.pause_guard") + ")");
  EXPECT_EQ(tray->item_label, translate("de-DE", "tray.open_menu"));
  EXPECT_NE(tray->item_label, "Open Menu");
  // Every entry follows, the update item with its version.
  std::map<std::string, std::string> labels;
  for (const auto* list : {&tray->items, &tray->submenus})
    for (const auto& t : *list) labels[t.id] = t.label;
  EXPECT_EQ(labels["check_update"],
            translate_with_params("de-DE", "tray.check_update", {{"ver", "5.2.3"}}));
  EXPECT_NE(labels["check_update"], "Check for Updates (v5.2.3)");
  EXPECT_EQ(labels["reset_pos"], translate("de-DE", "tray.reset_pos"));
  EXPECT_EQ(labels["obs_menu"], translate("de-DE", "tray.obs_menu"));

  f.state.paused = false;
  refresh_tray_tooltip(f.app);
  EXPECT_EQ(f.shell().tray(TRAY_ID)->tooltip, "Purrlin");
}

TEST(TrayIcon, RefreshBeforeTheIconExistsDoesNothing) {
  HeadlessApp f;
  refresh_tray_tooltip(f.app);
  EXPECT_FALSE(f.shell().tray(TRAY_ID));
}

TEST(TrayClickAnchor, PointerBecomesBottomLeftPoints) {
  const Screen primary{"0", "a", {0, 0, 1280, 800}, {0, 0, 1280, 770}, 1, true};
  const Screen hidpi{"1", "b", {1280, 0, 1000, 600}, {1280, 0, 1000, 600}, 2, false};
  struct Case {
    const char* name;
    std::vector<Screen> screens;
    Point click;
    Anchor want;
  } cases[] = {
      {"top edge of the primary", {primary}, {1000, 5}, {1000, 795}},
      {"halves round away from zero", {primary}, {10.5, 0.5}, {11, 800}},
      {"on a scaled screen, its scale", {primary, hidpi}, {2000 * 2, 10 * 2}, {2000, 790}},
      {"off every screen, scale 1", {primary}, {-50, 900}, {-50, -100}},
      {"no screen at all: 900 points high", {}, {10, 20}, {10, 880}},
  };
  for (auto& c : cases) {
    auto a = tray_click_anchor(c.screens, c.click);
    ASSERT_TRUE(a) << c.name;
    EXPECT_EQ(*a, c.want) << c.name;
  }
}

namespace {

struct TrayApp : HeadlessApp {
  TrayApp() {
    EXPECT_TRUE(shell().create_window(window::pet_window_config()));
    shell().set_window_position("main", {832, 100});
    EXPECT_TRUE(build_tray_icon(app, "en-US"));
  }
  void click() { shell().click_tray(TRAY_ID, {1000, 5}); }
  bool menu_shown() {
    auto w = shell().window(window::MENU_LABEL);
    return w && w->visible;
  }
};

}  // namespace

TEST(TrayClick, OpensTheMenuBesideThePetThenClosesIt) {
  TrayApp f;
  f.click();
  ASSERT_TRUE(f.menu_shown());
  auto w = f.shell().window(window::MENU_LABEL);
  EXPECT_EQ(w->config.url, "menu.html");
  // Under the anchor on the 1920 x 1080 screen: 149 points left of it, 28 below the top and 6
  // more, 608 high.
  EXPECT_EQ(w->position, (Point{1000 - 149, 28 + 6}));
  EXPECT_EQ(w->size, (platform::Size{298, 608}));
  EXPECT_TRUE(f.windows.menu.open);
  EXPECT_TRUE(f.windows.menu.from_tray);
  auto ev = f.shell().events();
  ASSERT_FALSE(ev.empty());
  EXPECT_EQ(ev.back().target, "");
  EXPECT_EQ(ev.back().event, "nilo-menu-opened");

  f.click();
  EXPECT_FALSE(f.menu_shown());
  EXPECT_FALSE(f.windows.menu.open);
  EXPECT_TRUE(f.shell().has_window(window::MENU_LABEL)) << "hidden, kept for the next opening";
}

TEST(TrayClick, AClickRightAfterTheMenuHidItselfIsIgnored) {
  TrayApp f;
  f.click();
  window::hide_menu_window(f.app.windows);  // as when the click took the focus from it
  f.click();
  EXPECT_FALSE(f.menu_shown());

  f.windows.menu.hidden_at.set(std::chrono::steady_clock::now() - TRAY_REOPEN_GUARD);
  f.click();
  EXPECT_TRUE(f.menu_shown());
}

TEST(TrayClick, AMenuOpenedFromThePetReopensAtOnce) {
  TrayApp f;
  ASSERT_TRUE(window::show_menu_window(f.app.windows, {}));
  EXPECT_FALSE(f.windows.menu.from_tray);
  window::hide_menu_window(f.app.windows);
  f.click();
  EXPECT_TRUE(f.menu_shown());
}

// The tray's treat item feeds the stored flavour: the menu closes and a hidden pet comes back
// before the page is told; a character gets nothing.
TEST(TrayTreat, FeedsTheStoredFlavourOnTheShownPet) {
  TrayApp f;
  set_settings(f, [](settings::AppSettings& s) { s.treatFlavor = "lobster"; });
  f.click();
  ASSERT_TRUE(f.menu_shown());
  window::set_pet_visibility(f.app.windows, false);
  auto items = f.shell().tray(TRAY_ID)->items;
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0].id, "feed_treat");
  EXPECT_EQ(items[0].label, "Feed a Treat");

  f.shell().pick_tray_item(TRAY_ID, "feed_treat");
  EXPECT_FALSE(f.menu_shown());
  EXPECT_TRUE(f.app.windows.pet_visible.load());
  EXPECT_TRUE(f.state.treat_active.load());
  std::vector<std::string> fed;
  for (const auto& e : f.shell().events())
    if (e.event == "nilo-treat-feed") fed.push_back(e.payload);
  ASSERT_EQ(fed.size(), 1u);
  EXPECT_EQ(json::Value::parse(fed[0]),
            json::Value::parse(R"({"action":"start","flavor":"lobster"})"));

  set_settings(f, [](settings::AppSettings& s) { s.catBreed = "rivad"; });
  f.shell().pick_tray_item(TRAY_ID, "feed_treat");
  EXPECT_FALSE(f.state.treat_active.load());
  size_t n = 0;
  for (const auto& e : f.shell().events()) n += e.event == "nilo-treat-feed";
  EXPECT_EQ(n, 1u);
}

// The tray reaches the input channels: reconnecting reopens the key source and asks the device
// readers to reopen theirs; the diagnosis shows this desktop's channels in a dialog.
TEST(TrayInput, ReconnectsAndDiagnosesInput) {
  HeadlessApp f;
  ASSERT_TRUE(build_tray_icon(f.app, "en-US"));
  auto tray = f.shell().tray(TRAY_ID);
  std::map<std::string, std::string> labels;
  for (const auto& t : tray->items) labels[t.id] = t.label;
  EXPECT_EQ(labels["reconnect_input"], "Reconnect Input");
  EXPECT_EQ(labels["diagnose_input"], "Run Diagnosis");

  auto& flags = f.state.input_flags;
  uint64_t generation = flags.source.input_generation.load();
  f.shell().pick_tray_item(TRAY_ID, "reconnect_input");
  for (int i = 0; i < 3000 && flags.source.input_generation.load() == generation; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(flags.source.input_generation.load(), generation + 1);
  EXPECT_TRUE(flags.hid.restart.load());

  f.shell().pick_tray_item(TRAY_ID, "diagnose_input");
  for (int i = 0; i < 3000 && f.shell().dialogs().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  auto dialogs = f.shell().dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0][0], "Purrlin 键盘监听诊断");
  EXPECT_TRUE(dialogs[0][1].starts_with("X 显示服务器键鼠通道（XInput2）：")) << dialogs[0][1];
}
