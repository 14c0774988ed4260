// The settings record's fields, written once: the record, its readers and writers, the
// normalisation, the MCP tool's argument reader and schema, and the front end's generated types
// and defaults all come from this list.
//
// X(type, key, default, normaliser, traits): `normaliser` is a pure function of the field's value
// (`keep` for none); `traits` says whether the key is required, when the normaliser runs, the
// numeric range, the accepted words and what MCP may do with the field.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/normalize_words.h"

namespace purrlin::settings {

struct CatNameTagEntry {
  bool hidden = false;
  std::string name;
  std::string material = "silver";
  bool operator==(const CatNameTagEntry&) const = default;
};

using NameTags = std::map<std::string, CatNameTagEntry>;  // ordered by cat id (byte order)
using TextList = std::vector<std::string>;

// When a field's normaliser runs: on every record taken in (the file and the pages), or only on
// records the pages and tools send (the loader keeps the file's value).
enum class Normalised { Never, Always, Incoming };
// What the MCP update_settings tool does with a field.
enum class Mcp { NotRead, Write, Blocked };

struct Range {
  double lo, hi;
};

struct FieldTraits {
  bool required = false;
  Normalised normalised = Normalised::Never;
  std::optional<Range> range = {};
  std::span<const std::string_view> words = {};  // accepted words, in the order shown to users
  Mcp mcp = Mcp::NotRead;
  bool mcp_shows_default = false;  // the MCP schema names the field's default
  std::string_view mcp_doc = {};   // the MCP schema's description; empty: none
  int refusal_order = 0;           // Blocked: where the refusal message names the key
};

// clang-format off
#define PURRLIN_SETTINGS_FIELDS(X) \
  X(std::optional<int32_t>, x, std::nullopt, keep, {}) \
  X(std::optional<int32_t>, y, std::nullopt, keep, {}) \
  X(std::optional<double>, macOriginX, std::nullopt, finite_or_absent, (FieldTraits{.normalised = Normalised::Always})) \
  X(std::optional<double>, macOriginY, std::nullopt, finite_or_absent, (FieldTraits{.normalised = Normalised::Always})) \
  X(std::optional<std::string>, displayId, std::nullopt, keep, {}) \
  X(double, scale, 1.0, normalize_scale, (FieldTraits{.required = true, .normalised = Normalised::Always, .range = Range{0.2, 1.5}, .mcp = Mcp::Write})) \
  X(double, opacity, 1.0, normalize_opacity, (FieldTraits{.normalised = Normalised::Always, .range = Range{0.2, 1.0}, .mcp = Mcp::Write, .mcp_doc = "Desktop pet overall opacity from 0.2 (20%) to 1.0 (100%, default)."})) \
  X(bool, alwaysOnTop, true, keep, (FieldTraits{.required = true, .mcp = Mcp::Write})) \
  X(bool, yieldOnFullscreen, false, keep, (FieldTraits{.mcp = Mcp::Write, .mcp_doc = "Automatically yield behind fullscreen videos and games while keeping " "always-on-top over normal and maximized windows (default: false)."})) \
  X(bool, clickThroughLocked, false, keep, (FieldTraits{.required = true, .mcp = Mcp::Write})) \
  X(bool, showKeyBubbles, true, keep, (FieldTraits{.required = true, .mcp = Mcp::Write})) \
  X(bool, soundEnabled, true, keep, (FieldTraits{.required = true, .mcp = Mcp::Write})) \
  X(bool, idlePurrEnabled, false, keep, (FieldTraits{.mcp = Mcp::Write, .mcp_doc = "Play soft purring during idle keyboard kneading (default: false)."})) \
  X(bool, typingSoundEnabled, false, keep, (FieldTraits{.mcp = Mcp::Write})) \
  X(double, soundVolume, 1.0, normalize_volume, (FieldTraits{.normalised = Normalised::Always, .range = Range{0.0, 1.0}, .mcp = Mcp::Write, .mcp_doc = "Master sound volume from 0.0 (0%) to 1.0 (100%, default)."})) \
  X(bool, soundMuted, false, keep, (FieldTraits{.mcp = Mcp::Write, .mcp_doc = "Mute all Purrlin sounds when true (default: false)."})) \
  X(bool, expressionHotkeys, true, keep, (FieldTraits{.mcp = Mcp::Write, .mcp_doc = "Enable global Alt+Shift+1..6 / 0 expression hotkeys synced to desktop pet and " "OBS (default: true)."})) \
  X(std::string, pauseHotkey, "Alt+Shift+P", parse_hotkey, (FieldTraits{.normalised = Normalised::Always, .mcp = Mcp::Write, .mcp_doc = "Global shortcut to toggle Pause/Resume listening & hide pet (e.g. " "'Alt+Shift+P', 'Ctrl+Alt+P', 'F9', or '' to disable)."})) \
  X(bool, autostart, true, keep, (FieldTraits{.mcp = Mcp::Blocked, .refusal_order = 5})) \
  X(bool, autostartAdmin, false, keep, (FieldTraits{.mcp = Mcp::Blocked, .refusal_order = 6})) \
  X(std::string, catBreed, "black", keep, (FieldTraits{.mcp = Mcp::Write, .mcp_doc = "Active skin ID to switch to (e.g. 'black', 'ragdoll', 'fintoro', 'rivad', or " "custom ID)."})) \
  X(bool, oskelHandover, true, keep, (FieldTraits{.mcp = Mcp::Write, .mcp_shows_default = true, .mcp_doc = "Play the Oskel handover animation when switching between built-in 3D cats " "(default: true)."})) \
  X(bool, mcpEnabled, true, keep, (FieldTraits{.mcp = Mcp::Blocked, .refusal_order = 7})) \
  X(uint16_t, mcpPort, 27420, keep, (FieldTraits{.mcp = Mcp::Blocked, .refusal_order = 8})) \
  X(std::string, keyboardLayout, "macbook", normalize_keyboard_layout, (FieldTraits{.normalised = Normalised::Always, .words = KEYBOARD_LAYOUTS, .mcp = Mcp::Write})) \
  X(bool, trackpadEnabled, false, keep, (FieldTraits{.mcp = Mcp::Write, .mcp_doc = "Show macOS Magic Trackpad visualization instead of mouse."})) \
  X(bool, whiteKeyboard, false, keep, (FieldTraits{.mcp = Mcp::Write, .mcp_doc = "Use silver-white keycap finish when keyboardLayout is 'macbook'."})) \
  X(std::string, keyboardOrientation, "cat", normalize_keyboard_orientation, (FieldTraits{.normalised = Normalised::Incoming, .words = KEYBOARD_ORIENTATIONS, .mcp = Mcp::Write})) \
  X(bool, privacyPasswordGuard, true, keep, (FieldTraits{.mcp = Mcp::Blocked, .refusal_order = 4})) \
  X(std::string, tailKeyMode, "smart", normalize_tail_key_mode, (FieldTraits{.normalised = Normalised::Always, .words = TAIL_KEY_MODES, .mcp = Mcp::Write})) \
  X(TextList, tailKeyIds, (TextList{"enter", "space", "bs", "esc"}), normalize_tail_key_ids, (FieldTraits{.normalised = Normalised::Always, .mcp = Mcp::Write})) \
  X(bool, obsEnabled, false, keep, (FieldTraits{.mcp = Mcp::Blocked, .refusal_order = 1})) \
  X(uint16_t, obsPort, 27421, keep, (FieldTraits{.mcp = Mcp::Blocked, .refusal_order = 2})) \
  X(bool, obsHidePet, false, keep, (FieldTraits{.mcp = Mcp::Blocked, .refusal_order = 3})) \
  X(std::string, obsEyeAnchor, "center", normalize_obs_eye_anchor, (FieldTraits{.normalised = Normalised::Always, .words = OBS_EYE_ANCHORS, .mcp = Mcp::Write, .mcp_doc = "Screen anchor used for eye-tracking in OBS Browser Source and Purrlin Live " "capture window (default: 'center'; e.g. 'bottom-left' makes a bottom-left " "overlay look right into the game/scene)."})) \
  X(bool, liveCaptureEnabled, false, keep, (FieldTraits{.mcp = Mcp::Write, .mcp_doc = "Enable/open the borderless chroma-key capture window ('Purrlin Live') for " "Live Companion Window Capture."})) \
  X(std::string, liveChromaColor, "blue", normalize_live_chroma_color, (FieldTraits{.normalised = Normalised::Always, .words = LIVE_CHROMA_COLORS, .mcp = Mcp::Write, .mcp_doc = "Chroma-key background color for the Purrlin Live capture window ('blue', " "'green', or 'magenta')."})) \
  X(bool, liveHidePet, false, keep, (FieldTraits{.mcp = Mcp::Write, .mcp_doc = "Hide the desktop pet while the Purrlin Live capture window is active."})) \
  X(std::string, renderMode, "3d", normalize_render_mode_setting, (FieldTraits{.normalised = Normalised::Always, .words = RENDER_MODES, .mcp = Mcp::Write, .mcp_doc = "Visual engine mode: '2d' or '3d'."})) \
  X(std::string, collarColor, "none", normalize_collar_color, (FieldTraits{.normalised = Normalised::Always, .words = COLLAR_COLORS, .mcp = Mcp::Write, .mcp_doc = "Optional collar color (works with both classic bell and fish name tag)."})) \
  X(NameTags, catNameTags, {}, normalize_cat_name_tags, (FieldTraits{.normalised = Normalised::Always})) \
  X(std::string, headphoneMode, "off", normalize_headphone_mode, (FieldTraits{.normalised = Normalised::Always, .words = HEADPHONE_MODES, .mcp = Mcp::Write, .mcp_doc = "Gaming headset mode."})) \
  X(std::string, tabletMode, "auto", normalize_tablet_mode, (FieldTraits{.normalised = Normalised::Always, .words = TABLET_MODES})) \
  X(std::string, gamepadMode, "auto", normalize_gamepad_mode, (FieldTraits{.normalised = Normalised::Always, .words = GAMEPAD_MODES})) \
  X(std::string, eyeGazeMode, "screen", normalize_eye_gaze_mode, (FieldTraits{.normalised = Normalised::Always, .words = EYE_GAZE_MODES, .mcp = Mcp::Write, .mcp_doc = "Eye tracking reference: 'screen' (screen-center basis to avoid corner " "eye-rolling, default) or 'window' (classic pet-window-relative tracking)."})) \
  X(std::string, hoverFadeMode, "off", normalize_hover_fade_mode, (FieldTraits{.normalised = Normalised::Always, .words = HOVER_FADE_MODES, .mcp = Mcp::Write, .mcp_doc = "Hover-peek transparency to reveal content under the pet: 'off' (default), " "'ctrl' (hold Ctrl / macOS Control + hover to fade to 14% and temporarily pass " "clicks through without breaking normal clicks), or 'locked' (supports " "Ctrl+hover and also auto-fades on hover while clickThroughLocked is enabled; " "hold Alt/Option to interact)."})) \
  X(uint16_t, fpsCap, 0, normalize_fps_cap, (FieldTraits{.normalised = Normalised::Always, .mcp = Mcp::Write, .mcp_doc = "Frame rate mode: 0 (auto 60 FPS with 30 FPS game/CAD eco), 60 (always 60 FPS, " "disables game/CAD frame throttling), or 30 (always 30 FPS eco)."})) \
  X(std::string, language, "auto", normalize_language, (FieldTraits{.normalised = Normalised::Always, .words = LANGUAGES, .mcp = Mcp::Write})) \
  X(std::string, treatFlavor, "tuna", normalize_treat_flavor, (FieldTraits{.normalised = Normalised::Always, .words = TREAT_FLAVORS})) \
  X(uint32_t, treatFedCount, 0, keep, {})
// clang-format on

}  // namespace purrlin::settings
