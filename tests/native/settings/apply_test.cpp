#include "settings/apply.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "core/files.h"
#include "settings/hotkey.h"

using namespace purrlin;
using namespace purrlin::settings;

namespace {

struct Recorder : SettingsEffects {
  std::vector<std::string> calls;
  bool plist_fails = false;
  bool paused = false;
  std::optional<std::pair<int32_t, int32_t>> new_pos;
  std::optional<AppSettings> emitted;

  void abort_handover_stage() override { calls.push_back("abort_handover"); }
  void restore_base_window_width() override { calls.push_back("restore_width"); }
  std::expected<void, std::string> set_autostart_plist(bool on) override {
    calls.push_back(std::string("plist:") + (on ? "on" : "off"));
    if (plist_fails) return std::unexpected(std::string("denied"));
    return {};
  }
  void start_obs_server(bool on, uint16_t port) override {
    calls.push_back("obs:" + std::string(on ? "on:" : "off:") + std::to_string(port));
  }
  bool pause_guard_on() override { return paused; }
  void set_pet_visibility(bool v) override { calls.push_back(v ? "show" : "hide"); }
  void apply_always_on_top(bool, bool) override { calls.push_back("level"); }
  std::optional<std::pair<int32_t, int32_t>> apply_pet_scale(double, const std::string&) override {
    calls.push_back("resize");
    return new_pos;
  }
  bool sync_wardrobe(const AppSettings&, bool breed) override {
    calls.push_back(breed ? "wardrobe:breed" : "wardrobe:mode");
    return true;
  }
  void emit_wardrobe_changed() override { calls.push_back("nilo-wardrobe"); }
  void emit_settings(const AppSettings& s) override {
    calls.push_back("nilo-settings");
    emitted = s;
  }
  void refresh_tray_tooltip() override { calls.push_back("tray"); }
  void reposition_popups() override { calls.push_back("popups"); }
  bool called(const std::string& c) const {
    return std::find(calls.begin(), calls.end(), c) != calls.end();
  }
};

class Apply : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/purrlin-apply-XXXXXX";
    ::setenv("XDG_DATA_HOME", mkdtemp(tmpl), 1);
  }
  SettingsCell cell;
  Recorder fx;
};

}  // namespace

TEST_F(Apply, UnchangedRecordStillSavesAnnouncesAndReplies) {
  auto stored = cell.get();
  auto out = apply_settings_patch(cell, fx, stored);
  EXPECT_EQ(out, stored);
  EXPECT_FALSE(fx.called("abort_handover"));
  EXPECT_FALSE(fx.called("restore_width"));  // hand-over is on by default
  EXPECT_TRUE(fx.called("obs:off:27421"));
  EXPECT_TRUE(fx.called("nilo-settings"));
  EXPECT_TRUE(std::filesystem::exists(settings_path()));
  EXPECT_EQ(load_settings(), stored);

  auto no_handover = stored;
  no_handover.oskelHandover = false;
  apply_settings_patch(cell, fx, no_handover);
  EXPECT_TRUE(fx.called("restore_width"));
}

TEST_F(Apply, NormalisesAndKeepsWindowFields) {
  cell.with([](AppSettings& s) {
    s.displayId = "7";
    s.macOriginX = 10;
    s.x = 5;
    s.y = 6;
  });
  auto n = cell.get();
  n.tabletMode = "TABLET";
  n.opacity = 80;
  n.displayId = "9";
  n.macOriginX = 99;
  n.x = 1000;
  n.autostartAdmin = true;
  auto out = apply_settings_patch(cell, fx, n);
  EXPECT_EQ(out.tabletMode, "tablet");
  EXPECT_DOUBLE_EQ(out.opacity, 0.8);
  EXPECT_EQ(out.displayId, "7");
  EXPECT_EQ(out.macOriginX, 10);
  EXPECT_EQ(out.x, 5);
  EXPECT_FALSE(out.autostartAdmin);
  EXPECT_EQ(*fx.emitted, out);
  EXPECT_EQ(cell.get(), out);
}

TEST_F(Apply, ResizeTakesNewPositionOnlyWithoutPinnedDisplay) {
  cell.with([](AppSettings& s) {
    s.x = 5;
    s.y = 6;
  });
  auto n = cell.get();
  n.scale = 1.004;  // within the tolerance: no resize
  apply_settings_patch(cell, fx, n);
  EXPECT_FALSE(fx.called("resize"));

  fx.new_pos = std::pair{40, 50};
  n.scale = 0.5;
  auto out = apply_settings_patch(cell, fx, n);
  EXPECT_TRUE(fx.called("resize"));
  EXPECT_TRUE(fx.called("popups"));
  EXPECT_EQ(out.x, 40);
  EXPECT_EQ(out.y, 50);

  cell.with([](AppSettings& s) { s.displayId = "1"; });
  n = cell.get();
  n.keyboardLayout = "98";
  fx.new_pos = std::pair{70, 80};
  out = apply_settings_patch(cell, fx, n);
  EXPECT_EQ(out.x, 40);  // pinned display: the stored position stays
}

TEST_F(Apply, AutostartRules) {
  auto n = cell.get();
  n.autostart = false;
  fx.plist_fails = true;
  auto out = apply_settings_patch(cell, fx, n);
  EXPECT_TRUE(fx.called("plist:off"));
  EXPECT_TRUE(out.autostart);  // the failed write keeps the old value, no error

  cell.with([](AppSettings& s) {
    s.autostartAdmin = true;
    s.autostart = true;
  });
  fx.calls.clear();
  n = cell.get();
  n.autostart = false;
  n.autostartAdmin = false;
  out = apply_settings_patch(cell, fx, n);
  EXPECT_TRUE(out.autostart);
  EXPECT_TRUE(out.autostartAdmin);
  EXPECT_FALSE(fx.called("plist:off"));
}

TEST_F(Apply, HandoverStageRules) {
  struct Case {
    const char* from;
    const char* to;
    const char* mode;
    bool aborts;
  } cases[] = {
      {"black", "calico", "3d", false},
      {"black", "calico", "2d", true},
      {"black", "fintoro", "3d", true},
      {"fintoro", "black", "3d", true},
  };
  for (const auto& c : cases) {
    cell.with([&](AppSettings& s) {
      s.catBreed = c.from;
      s.renderMode = c.mode;
    });
    fx.calls.clear();
    auto n = cell.get();
    n.catBreed = c.to;
    apply_settings_patch(cell, fx, n);
    EXPECT_EQ(fx.called("abort_handover"), c.aborts) << c.from << "->" << c.to << " " << c.mode;
    EXPECT_TRUE(fx.called("wardrobe:breed"));
    EXPECT_TRUE(fx.called("nilo-wardrobe"));
  }
}

TEST_F(Apply, OverlayHidingAndPauseGuard) {
  auto n = cell.get();
  n.obsEnabled = true;
  n.obsHidePet = true;
  apply_settings_patch(cell, fx, n);
  EXPECT_TRUE(fx.called("hide"));

  fx.calls.clear();
  n.obsEnabled = false;  // the hiding rule clears obsHidePet: the pet comes back
  auto out = apply_settings_patch(cell, fx, n);
  EXPECT_FALSE(out.obsHidePet);
  EXPECT_TRUE(fx.called("show"));

  fx.calls.clear();
  fx.paused = true;
  n.obsEnabled = true;
  n.obsHidePet = true;
  apply_settings_patch(cell, fx, n);
  EXPECT_FALSE(fx.called("hide"));
}

TEST_F(Apply, FlagsHotkeyAndTray) {
  auto n = cell.get();
  n.expressionHotkeys = false;
  n.pauseHotkey = "ctrl+f9";
  n.language = "de";
  auto out = apply_settings_patch(cell, fx, n);
  EXPECT_FALSE(expression_hotkeys_flag().load());
  EXPECT_EQ(out.pauseHotkey, "Ctrl+F9");
  EXPECT_EQ(pause_hotkey_text(), "Ctrl+F9");
  EXPECT_EQ(out.language, "de-DE");
  EXPECT_TRUE(fx.called("tray"));
}
