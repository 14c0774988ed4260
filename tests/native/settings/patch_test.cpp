#include "settings/patch.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "settings/hotkey.h"

using namespace purrlin;
using namespace purrlin::settings;

namespace {

class PatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "purrlin-patch-XXXXXX").string();
    root_ = mkdtemp(tmpl.data());
    ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
    start(default_app_settings());
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  void start(const AppSettings& s) {
    store_.emplace(s);
    store_->subscribe({}, [this](const AppSettings&, const AppSettings& now, Origin origin) {
      EXPECT_EQ(origin, origin_);
      announced_.push_back(now);
    });
  }
  AppSettings update(const AppSettings& n, const std::vector<std::string>* changed = nullptr) {
    (void)apply_patch(*store_, page_patch(n, changed), Origin::Page,
                      [this](bool on) -> std::expected<void, std::string> {
                        plist_.push_back(on);
                        if (plist_fails_) return std::unexpected(std::string("denied"));
                        return {};
                      });
    return store_->get();
  }
  AppSettings update_by_tool(const std::string& args) {
    origin_ = Origin::Tool;
    auto patch = tool_patch(json::Value::parse(args));
    EXPECT_TRUE(patch) << args;
    if (patch) {
      EXPECT_TRUE(apply_patch(*store_, *patch, Origin::Tool)) << args;
    }
    origin_ = Origin::Page;
    return store_->get();
  }

  std::filesystem::path root_;
  std::optional<Store> store_;
  std::vector<AppSettings> announced_;
  std::vector<bool> plist_;
  bool plist_fails_ = false;
  Origin origin_ = Origin::Page;
};

}  // namespace

TEST_F(PatchTest, UnchangedRecordStillSavesAnnouncesAndReplies) {
  auto stored = store_->get();
  auto out = update(stored);
  EXPECT_EQ(out, stored);
  ASSERT_EQ(announced_.size(), 1u);
  EXPECT_EQ(announced_[0], stored);
  EXPECT_TRUE(std::filesystem::exists(settings_path()));
  EXPECT_EQ(load_settings(), stored);
}

TEST_F(PatchTest, NormalisesAndKeepsWindowFields) {
  auto s = default_app_settings();
  s.displayId = "7";
  s.macOriginX = 10;
  s.x = 5;
  s.y = 6;
  start(s);
  auto n = s;
  n.tabletMode = "TABLET";
  n.opacity = 80;
  n.displayId = "9";
  n.macOriginX = 99;
  n.x = 1000;
  n.autostartAdmin = true;
  auto out = update(n);
  EXPECT_EQ(out.tabletMode, "tablet");
  EXPECT_DOUBLE_EQ(out.opacity, 0.8);
  EXPECT_EQ(out.displayId, "7");
  EXPECT_EQ(out.macOriginX, 10);
  EXPECT_EQ(out.x, 5);
  EXPECT_FALSE(out.autostartAdmin);
  EXPECT_EQ(announced_.back(), out);
  EXPECT_EQ(load_settings(), out);
}

// The page's position counts only when it resizes a pet on no pinned display.
TEST_F(PatchTest, PositionOnlyWithAResizeAndNoPinnedDisplay) {
  struct Case {
    double scale;
    std::optional<std::string> display;
    int32_t want_x;
  } cases[] = {{1.004, std::nullopt, 5}, {0.5, std::nullopt, 40}, {0.5, "1", 5}};
  for (const auto& c : cases) {
    auto s = default_app_settings();
    s.x = 5;
    s.displayId = c.display;
    start(s);
    auto n = s;
    n.scale = c.scale;
    n.x = 40;
    EXPECT_EQ(update(n).x, c.want_x) << c.scale << " " << c.display.value_or("-");
  }
}

TEST_F(PatchTest, ResizeThresholdsByOrigin) {
  struct Case {
    double from, to;
    Origin origin;
    bool resize;
  } cases[] = {
      {1.0, 1.005, Origin::Page, false}, {1.0, 1.0075, Origin::Page, true},
      {1.0, 1.01, Origin::File, false},  {1.0, 1.0125, Origin::File, true},
      {1.0, 0.98, Origin::Tool, true},
  };
  for (const auto& c : cases) {
    auto a = default_app_settings(), b = a;
    a.scale = c.from;
    b.scale = c.to;
    EXPECT_EQ(resize_needed(a, b, c.origin), c.resize) << c.from << "->" << c.to;
  }
  auto a = default_app_settings(), b = a;
  b.keyboardLayout = "98";
  EXPECT_TRUE(resize_needed(a, b, Origin::File));
}

TEST_F(PatchTest, AutostartRules) {
  auto n = store_->get();
  n.autostart = false;
  plist_fails_ = true;
  auto out = update(n);
  EXPECT_EQ(plist_, std::vector<bool>{false});
  EXPECT_TRUE(out.autostart);  // the failed write keeps the old value, no error

  auto s = default_app_settings();
  s.autostartAdmin = true;
  s.autostart = true;
  start(s);
  plist_.clear();
  n = s;
  n.autostart = false;
  n.autostartAdmin = false;
  out = update(n);
  EXPECT_TRUE(out.autostart);
  EXPECT_TRUE(out.autostartAdmin);
  EXPECT_TRUE(plist_.empty());
}

TEST_F(PatchTest, OverlayHidingRuleClearsTheHideOptions) {
  auto n = store_->get();
  n.obsEnabled = true;
  n.obsHidePet = true;
  EXPECT_TRUE(overlay_hidden(update(n)));
  n.obsEnabled = false;
  auto out = update(n);
  EXPECT_FALSE(out.obsHidePet);
  EXPECT_FALSE(overlay_hidden(out));
}

TEST_F(PatchTest, HotkeyLanguageAndNamedChanges) {
  auto n = store_->get();
  n.pauseHotkey = "ctrl+f9";
  n.language = "de";
  auto out = update(n);
  EXPECT_EQ(out.pauseHotkey, "Ctrl+F9");
  EXPECT_EQ(out.language, "de-DE");

  // A page whose copy is a moment old names what it changed; the rest of its copy is not taken.
  auto* other = &*store_;
  (void)other->apply(
      [](AppSettings& s) -> std::expected<void, std::string> {
        s.soundMuted = true;
        return {};
      },
      Origin::Page);
  auto stale = out;
  stale.scale = 0.5;
  const std::vector<std::string> changed{"scale"};
  out = update(stale, &changed);
  EXPECT_EQ(out.scale, 0.5);
  EXPECT_TRUE(out.soundMuted);
  // Without the names the whole record counts.
  out = update(stale);
  EXPECT_FALSE(out.soundMuted);
}

// The rules that join fields hold alike for a page's change and a tool's: whichever of the cat and
// the mode the change named wins, and a hide option stands only while its window is on.
TEST_F(PatchTest, PageAndToolChangesKeepFieldsJoinedAlike) {
  struct Case {
    const char* what;
    std::function<void(AppSettings&)> stored;
    const char* args;  // the change, as the tool's arguments and as the page's named keys
    std::function<void(const AppSettings&)> check;
  } cases[] = {
      {"a 3D-only cat chosen in 2D turns the mode to 3D",
       [](AppSettings& s) { s.renderMode = "2d"; }, R"({"catBreed":"rivad"})",
       [](const AppSettings& s) {
         EXPECT_EQ(s.catBreed, "rivad");
         EXPECT_EQ(s.renderMode, "3d");
       }},
      {"2D chosen with a 3D-only cat turns the cat black",
       [](AppSettings& s) { s.catBreed = "rivad"; }, R"({"renderMode":"2d"})",
       [](const AppSettings& s) {
         EXPECT_EQ(s.catBreed, "black");
         EXPECT_EQ(s.renderMode, "2d");
       }},
      {"both named at once: the mode wins", [](AppSettings&) {},
       R"({"catBreed":"rivad","renderMode":"2d"})",
       [](const AppSettings& s) {
         EXPECT_EQ(s.catBreed, "black");
         EXPECT_EQ(s.renderMode, "2d");
       }},
      {"the live window turned off takes its hide option along",
       [](AppSettings& s) { s.liveCaptureEnabled = s.liveHidePet = true; },
       R"({"liveCaptureEnabled":false})",
       [](const AppSettings& s) { EXPECT_FALSE(s.liveHidePet); }},
      {"no hiding for a live window that is off", [](AppSettings&) {}, R"({"liveHidePet":true})",
       [](const AppSettings& s) { EXPECT_FALSE(s.liveHidePet); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto stored = default_app_settings();
    c.stored(stored);
    auto change = json::Value::parse(c.args);
    std::vector<std::string> keys;
    auto page_json = settings_to_json_value(stored);
    for (auto it = change.begin(); it != change.end(); ++it) {
      keys.push_back(it.key());
      page_json[it.key()] = it.value();
    }
    auto page_record = *settings_from_json_value(page_json);
    start(stored);
    auto by_page = update(page_record, &keys);
    c.check(by_page);
    start(stored);
    auto by_tool = update_by_tool(c.args);
    c.check(by_tool);
    EXPECT_EQ(by_page, by_tool);
  }
}
