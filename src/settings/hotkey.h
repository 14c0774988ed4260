// The pause hotkey: its canonical text, the chord the input consumer compares key presses with,
// and the hotkeys the app acts on.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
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
std::string parse_hotkey(std::string_view raw);
std::optional<HotkeyChord> parse_hotkey_chord(std::string_view text);

// The hotkeys the input consumer acts on, as the settings set them: the pause hotkey and whether
// the expression hotkeys act. The app owns one; any thread may read or set it.
class Hotkeys {
 public:
  // Makes `text` the pause hotkey.
  void set_pause(std::string_view text);
  // Its canonical text ("Alt+Shift+P" before the first set) and the chord that text gives.
  std::string pause_text() const;
  std::optional<HotkeyChord> pause_chord() const;
  // True when the text last set parses into a chord.
  bool pause_active() const { return active_.load(); }

  void set_expressions(bool on) { expressions_.store(on); }
  bool expressions() const { return expressions_.load(); }

 private:
  mutable std::mutex mutex_;
  std::string text_{DEFAULT_PAUSE_HOTKEY};
  std::optional<HotkeyChord> chord_ = parse_hotkey_chord(DEFAULT_PAUSE_HOTKEY);
  std::atomic<bool> active_{false};
  std::atomic<bool> expressions_{true};
};

}  // namespace purrlin::settings
