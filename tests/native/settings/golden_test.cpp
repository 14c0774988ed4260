// "settings.json" as written today, byte for byte, and read back.
#include "golden.h"

#include <gtest/gtest.h>

#include <limits>

#include "settings/settings.h"

using namespace purrlin;
using namespace purrlin::settings;

namespace {

const std::filesystem::path DIR = GOLDEN_DIR;

// Every field away from its default, numbers at the edges of their kinds and of the number
// formatting, texts that need escapes.
AppSettings every_field() {
  AppSettings s;
  s.x = std::numeric_limits<int32_t>::min();
  s.y = std::numeric_limits<int32_t>::max();
  s.macOriginX = -1e16;
  s.macOriginY = 1.5e-7;
  s.displayId = "\\\\.\\DISPLAY2 \"猫\"\n";
  s.scale = 0.2;
  s.opacity = 0.68;
  s.alwaysOnTop = false;
  s.yieldOnFullscreen = true;
  s.clickThroughLocked = true;
  s.showKeyBubbles = false;
  s.soundEnabled = false;
  s.idlePurrEnabled = true;
  s.typingSoundEnabled = true;
  s.soundVolume = 0.0;
  s.soundMuted = true;
  s.expressionHotkeys = false;
  s.pauseHotkey = "";
  s.autostart = false;
  s.autostartAdmin = true;
  s.catBreed = "custom-\x1f";
  s.oskelHandover = false;
  s.mcpEnabled = false;
  s.mcpPort = std::numeric_limits<uint16_t>::max();
  s.keyboardLayout = "compact";
  s.trackpadEnabled = true;
  s.whiteKeyboard = true;
  s.keyboardOrientation = "user";
  s.privacyPasswordGuard = false;
  s.tailKeyMode = "custom";
  s.tailKeyIds = {};
  s.obsEnabled = true;
  s.obsPort = 1;
  s.obsHidePet = true;
  s.obsEyeAnchor = "bottom-left";
  s.liveCaptureEnabled = true;
  s.liveChromaColor = "magenta";
  s.liveHidePet = true;
  s.renderMode = "2d";
  s.collarColor = "red";
  s.catNameTags["tuxedo"] = {true, "Tux", "gold"};
  s.catNameTags["black"] = {false, "Pa \"L\"\t", "silver"};
  s.catNameTags[""] = {};
  s.headphoneMode = "on";
  s.tabletMode = "tablet";
  s.gamepadMode = "off";
  s.eyeGazeMode = "window";
  s.hoverFadeMode = "locked";
  s.fpsCap = 60;
  s.language = "zh-CN";
  s.treatFlavor = "salmon";
  s.treatFedCount = std::numeric_limits<uint32_t>::max();
  return s;
}

}  // namespace

TEST(SettingsGolden, FilesReadBackToTheSameRecord) {
  struct Case {
    const char* file;
    AppSettings record;
  } cases[] = {
      {"settings.json", every_field()},
      {"settings_default.json", default_app_settings()},  // absent optionals: null or left out
  };
  for (const auto& c : cases) {
    expect_golden(DIR, c.file, serialize_settings_pretty(c.record));
    auto back = parse_settings_json(read_golden(DIR / c.file));
    ASSERT_TRUE(back) << c.file << ": " << back.error();
    EXPECT_EQ(*back, c.record) << c.file;
  }
}

TEST(SettingsGolden, EventAndGenericFormsHaveTheSameMembers) {
  // The pages' event text keeps the file's order; the MCP tools' value sorts the keys.
  expect_golden(DIR, "settings_compact.json", serialize_settings_compact(every_field()));
  expect_golden(DIR, "settings_value.json",
                json::write_compact(settings_to_json_value(every_field())));
}
