#include "settings/page_update.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "settings/hotkey.h"

using namespace purrlin;
using namespace purrlin::settings;

namespace {

class PageUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "purrlin-page-XXXXXX").string();
    root_ = mkdtemp(tmpl.data());
    ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
    start(default_app_settings());
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  void start(const AppSettings& s) {
    store_.emplace(s);
    store_->subscribe({}, [this](const AppSettings&, const AppSettings& now, Origin origin) {
      EXPECT_EQ(origin, Origin::Page);
      announced_.push_back(now);
    });
  }
  AppSettings update(const AppSettings& n, const std::vector<std::string>* changed = nullptr) {
    return update_from_page(*store_, n, changed,
                            [this](bool on) -> std::expected<void, std::string> {
                              plist_.push_back(on);
                              if (plist_fails_) return std::unexpected(std::string("denied"));
                              return {};
                            });
  }

  std::filesystem::path root_;
  std::optional<Store> store_;
  std::vector<AppSettings> announced_;
  std::vector<bool> plist_;
  bool plist_fails_ = false;
};

}  // namespace

TEST_F(PageUpdate, UnchangedRecordStillSavesAnnouncesAndReplies) {
  auto stored = store_->get();
  auto out = update(stored);
  EXPECT_EQ(out, stored);
  ASSERT_EQ(announced_.size(), 1u);
  EXPECT_EQ(announced_[0], stored);
  EXPECT_TRUE(std::filesystem::exists(settings_path()));
  EXPECT_EQ(load_settings(), stored);
}

TEST_F(PageUpdate, NormalisesAndKeepsWindowFields) {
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
TEST_F(PageUpdate, PositionOnlyWithAResizeAndNoPinnedDisplay) {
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

TEST_F(PageUpdate, ResizeThresholdsByOrigin) {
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

TEST_F(PageUpdate, AutostartRules) {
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

TEST_F(PageUpdate, OverlayHidingRuleClearsTheHideOptions) {
  auto n = store_->get();
  n.obsEnabled = true;
  n.obsHidePet = true;
  EXPECT_TRUE(overlay_hidden(update(n)));
  n.obsEnabled = false;
  auto out = update(n);
  EXPECT_FALSE(out.obsHidePet);
  EXPECT_FALSE(overlay_hidden(out));
}

TEST_F(PageUpdate, HotkeyLanguageAndNamedChanges) {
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
