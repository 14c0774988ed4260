// The user's settings: the record, its file, its JSON forms.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace purrlin::settings {

struct CatNameTagEntry {
  bool hidden = false;
  std::string name;
  std::string material = "silver";
  bool operator==(const CatNameTagEntry&) const = default;
};

struct AppSettings {
  std::optional<int32_t> x;
  std::optional<int32_t> y;
  std::optional<double> macOriginX;
  std::optional<double> macOriginY;
  std::optional<std::string> displayId;
  double scale = 1.0;
  double opacity = 1.0;
  bool alwaysOnTop = true;
  bool yieldOnFullscreen = false;
  bool clickThroughLocked = false;
  bool showKeyBubbles = true;
  bool soundEnabled = true;
  bool idlePurrEnabled = false;
  bool typingSoundEnabled = false;
  double soundVolume = 1.0;
  bool soundMuted = false;
  bool expressionHotkeys = true;
  std::string pauseHotkey = "Alt+Shift+P";
  bool autostart = true;
  bool autostartAdmin = false;
  std::string catBreed = "black";
  bool oskelHandover = true;
  bool mcpEnabled = true;
  uint16_t mcpPort = 27420;
  std::string keyboardLayout = "macbook";
  bool trackpadEnabled = false;
  bool whiteKeyboard = false;
  std::string keyboardOrientation = "cat";
  bool privacyPasswordGuard = true;
  std::string tailKeyMode = "smart";
  std::vector<std::string> tailKeyIds = {"enter", "space", "bs", "esc"};
  bool obsEnabled = false;
  uint16_t obsPort = 27421;
  bool obsHidePet = false;
  std::string obsEyeAnchor = "center";
  bool liveCaptureEnabled = false;
  std::string liveChromaColor = "blue";
  bool liveHidePet = false;
  std::string renderMode = "3d";
  std::string collarColor = "none";
  std::map<std::string, CatNameTagEntry> catNameTags;  // ordered by cat id (byte order)
  std::string headphoneMode = "off";
  std::string tabletMode = "auto";
  std::string gamepadMode = "auto";
  std::string eyeGazeMode = "screen";
  std::string hoverFadeMode = "off";
  uint16_t fpsCap = 0;
  std::string language = "auto";
  std::string treatFlavor = "tuna";
  uint32_t treatFedCount = 0;

  bool operator==(const AppSettings&) const = default;
};

AppSettings default_app_settings();

// ---- JSON forms ----
std::expected<AppSettings, std::string> parse_settings_json(std::string_view text);
std::expected<AppSettings, std::string> settings_from_json_value(const json::Value& value);
std::expected<AppSettings, std::string> settings_from_node(const json::Node& node);
std::string serialize_settings_compact(const AppSettings& s);
std::string serialize_settings_pretty(const AppSettings& s);
json::Value settings_to_json_value(const AppSettings& s);

// ---- the file ----
std::filesystem::path settings_path();
// Never fails: a missing or unreadable file gives the defaults. A file that exists but cannot be
// read is set aside as "settings.json.corrupt-<unix-ms>" first, so no later save loses it.
AppSettings load_settings();
// The same without touching the file or printing anything: for the headless modes, which run in a
// coding agent's process and leave the app's files to the app.
AppSettings peek_settings();
// The file's record, normalised as the loader does; the defaults when there is no file; the reason
// when the file is there but does not read whole. Touches nothing.
std::expected<AppSettings, std::string> read_settings_file();
// The loader's normalisation of a parsed record.
void normalize_loaded(AppSettings& s);
std::expected<void, std::string> write_settings_file(const AppSettings& s);
// write_settings_file with the error dropped.
void save_settings(const AppSettings& s);

}  // namespace purrlin::settings
