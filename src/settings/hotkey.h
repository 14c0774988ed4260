// The pause hotkey: its canonical text, the chord the input consumer compares key presses with,
// and the process-wide active hotkey.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace purrlin::settings {

struct HotkeyChord {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  uint32_t key = 0;  // Windows virtual-key code
  bool operator==(const HotkeyChord&) const = default;
};

inline constexpr std::string_view DEFAULT_PAUSE_HOTKEY = "Alt+Shift+P";
inline std::string default_pause_hotkey() {
  return std::string(DEFAULT_PAUSE_HOTKEY);
}

// "Ctrl", "Alt", "Shift" in that order, then one key name, joined by "+"; empty when the text is
// not a usable hotkey (a plain key other than F1-F12, Pause or ScrollLock never is).
std::string parse_hotkey(std::string_view text);
std::optional<HotkeyChord> parse_hotkey_chord(std::string_view text);

// Makes `text` the active pause hotkey.
void apply_pause_hotkey(std::string_view text);
// The active hotkey's canonical text ("Alt+Shift+P" before the first apply).
std::string pause_hotkey_text();
// True when the active text parses into a chord.
bool pause_hotkey_active();

}  // namespace purrlin::settings
