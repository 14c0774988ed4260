// The tray's overlay submenu: its items follow the settings, each switch changes its own setting,
// and "open in browser" turns the overlay on and opens its page.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/app_tray.h"
#include "app/overlay_wiring.h"
#include "fixture.h"

using namespace purrlin;
using namespace purrlin::app;

namespace {

std::vector<platform::TrayItem> overlay_menu(HeadlessApp& f) {
  return f.shell().tray_submenu(TRAY_ID, OVERLAY_TRAY_SUBMENU);
}

std::optional<bool> checked(HeadlessApp& f, std::string_view id) {
  for (auto& item : overlay_menu(f))
    if (item.id == id) return item.checked;
  ADD_FAILURE() << "no item " << id;
  return std::nullopt;
}

}  // namespace

TEST(OverlayTray, ItemsFollowTheSettingsInTheUsersLanguage) {
  HeadlessApp f;
  set_settings(f, [](settings::AppSettings& s) {
    s.language = "en-US";
    s.obsPort = 0;
  });
  ASSERT_TRUE(build_tray_icon(f.app, "en-US"));
  auto items = overlay_menu(f);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].label, "Enable OBS Source (127.0.0.1:27421)");
  EXPECT_EQ(items[2].id, "obs_open_browser");
  EXPECT_EQ(items[2].label, "Open in Browser");
  EXPECT_FALSE(items[2].checked.has_value());
  for (auto id : {"obs_toggle", "obs_hide_pet", "live_capture_toggle", "live_hide_pet"})
    EXPECT_EQ(checked(f, id), false) << id;

  set_settings(f, [](settings::AppSettings& s) {
    s.obsPort = 31000;
    s.language = "de-DE";
  });
  items = overlay_menu(f);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_NE(items[0].label.find("127.0.0.1:31000"), std::string::npos) << items[0].label;
  EXPECT_NE(items[2].label, "Open in Browser") << "the German label";
}

TEST(OverlayTray, EachSwitchTogglesItsOwnSetting) {
  struct Case {
    const char* id;
    bool settings::AppSettings::*field;
  };
  const Case cases[] = {
      {"obs_toggle", &settings::AppSettings::obsEnabled},
      {"obs_hide_pet", &settings::AppSettings::obsHidePet},
      {"live_capture_toggle", &settings::AppSettings::liveCaptureEnabled},
      {"live_hide_pet", &settings::AppSettings::liveHidePet},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.id);
    HeadlessApp f;
    ASSERT_TRUE(build_tray_icon(f.app, "en-US"));
    auto before = f.state.settings.get();
    f.shell().pick_tray_item(TRAY_ID, c.id);
    auto after = f.state.settings.get();
    EXPECT_TRUE(after.*c.field);
    EXPECT_EQ(checked(f, c.id), true);
    // Nothing else changed.
    after.*c.field = before.*c.field;
    EXPECT_EQ(settings::settings_to_json_value(after), settings::settings_to_json_value(before));
    f.shell().pick_tray_item(TRAY_ID, c.id);
    EXPECT_FALSE(f.state.settings.get().*c.field);
    EXPECT_EQ(checked(f, c.id), false);
  }
}

TEST(OverlayTray, OpenInBrowserTurnsTheOverlayOnAndOpensItsPage) {
  HeadlessApp f;
  // The desktop's opener is ours: it writes down what it was asked to open.
  auto bin = f.data.root / "bin";
  std::filesystem::create_directories(bin);
  auto opened = f.data.root / "opened.txt";
  {
    std::ofstream script(bin / "xdg-open");
    script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << ".tmp' && mv '"
           << opened.string() << ".tmp' '" << opened.string() << "'\n";
  }
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  struct PathFirst {
    std::string old = ::getenv("PATH") ? ::getenv("PATH") : "";
    explicit PathFirst(const std::filesystem::path& dir) {
      ::setenv("PATH", (dir.string() + ":" + old).c_str(), 1);
    }
    ~PathFirst() { ::setenv("PATH", old.c_str(), 1); }
  } path_first(bin);

  set_settings(f, [](settings::AppSettings& s) {
    s.obsEnabled = false;
    s.obsPort = 0;
  });
  ASSERT_TRUE(build_tray_icon(f.app, "en-US"));
  f.shell().pick_tray_item(TRAY_ID, "obs_open_browser");
  auto s = f.state.settings.get();
  EXPECT_TRUE(s.obsEnabled);
  EXPECT_EQ(s.obsPort, 27421);
  EXPECT_EQ(checked(f, "obs_toggle"), true);

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(opened) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::ifstream in(opened);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "http://127.0.0.1:27421/obs");
}
