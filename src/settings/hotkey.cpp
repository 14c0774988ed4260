#include "settings/hotkey.h"

#include <atomic>
#include <charconv>
#include <mutex>
#include <utility>
#include <vector>

#include "core/text.h"

namespace purrlin::settings {

namespace {

struct KeyName {
  std::string_view name;
  uint32_t code;
};
constexpr KeyName NAMED_KEYS[] = {
    {"Pause", 19},        {"ScrollLock", 145},   {"Insert", 45},     {"Delete", 46},
    {"Home", 36},         {"End", 35},           {"PageUp", 33},     {"PageDown", 34},
    {"Space", 32},        {"Backquote", 192},    {"Minus", 189},     {"Equal", 187},
    {"BracketLeft", 219}, {"BracketRight", 221}, {"Semicolon", 186}, {"Quote", 222},
    {"Comma", 188},       {"Period", 190},       {"Slash", 191},     {"Backslash", 220},
};

// Words a user may write for a named key.
constexpr std::pair<std::string_view, std::string_view> KEY_ALIASES[] = {
    {"pause", "Pause"},
    {"scrolllock", "ScrollLock"},
    {"scroll", "ScrollLock"},
    {"insert", "Insert"},
    {"ins", "Insert"},
    {"delete", "Delete"},
    {"del", "Delete"},
    {"home", "Home"},
    {"end", "End"},
    {"pageup", "PageUp"},
    {"pgup", "PageUp"},
    {"pagedown", "PageDown"},
    {"pgdn", "PageDown"},
    {"space", "Space"},
    {"spacebar", "Space"},
    {"backquote", "Backquote"},
    {"`", "Backquote"},
    {"~", "Backquote"},
    {"minus", "Minus"},
    {"-", "Minus"},
    {"equal", "Equal"},
    {"=", "Equal"},
    {"bracketleft", "BracketLeft"},
    {"[", "BracketLeft"},
    {"bracketright", "BracketRight"},
    {"]", "BracketRight"},
    {"semicolon", "Semicolon"},
    {";", "Semicolon"},
    {"quote", "Quote"},
    {"'", "Quote"},
    {"comma", "Comma"},
    {",", "Comma"},
    {"period", "Period"},
    {".", "Period"},
    {"slash", "Slash"},
    {"/", "Slash"},
    {"backslash", "Backslash"},
    {"\\", "Backslash"},
};

bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// "f" + a byte-sized number 1..12 (leading zeros allowed) -> 1..12, else 0.
int function_key_number(std::string_view piece) {
  if (piece.size() < 2 || piece[0] != 'f') return 0;
  auto digits = piece.substr(1);
  unsigned value = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || ptr != digits.data() + digits.size() || value > 255) return 0;
  return value >= 1 && value <= 12 ? static_cast<int>(value) : 0;
}

// The canonical key name of one lower-cased piece, or empty.
std::string key_name(std::string_view p) {
  if (p.size() == 1 && (is_alpha(p[0]) || is_digit(p[0]))) return std::string(1, upper(p[0]));
  if (p.size() == 4 && p.starts_with("key") && is_alpha(p[3])) return std::string(1, upper(p[3]));
  if (p.size() == 6 && p.starts_with("digit") && is_digit(p[5])) return std::string(1, p[5]);
  if (int f = function_key_number(p)) return "F" + std::to_string(f);
  for (const auto& [word, name] : KEY_ALIASES)
    if (p == word) return std::string(name);
  return {};
}

std::vector<std::string_view> split_plus(std::string_view s) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    size_t end = s.find('+', start);
    out.push_back(s.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

}  // namespace

std::string parse_hotkey(std::string_view raw) {
  auto t = text::trim(raw);
  if (t.empty() || text::iequals_ascii(t, "none") || text::iequals_ascii(t, "off")) return {};
  bool ctrl = false, alt = false, shift = false;
  std::string key;
  for (auto piece : split_plus(t)) {
    auto p = text::ascii_lower(text::trim(piece));
    if (p.empty()) continue;
    if (p == "ctrl" || p == "control" || p == "cmd" || p == "command" || p == "meta" ||
        p == "super") {
      ctrl = true;
    } else if (p == "alt" || p == "option" || p == "opt") {
      alt = true;
    } else if (p == "shift") {
      shift = true;
    } else {
      if (!key.empty()) return {};  // two keys
      key = key_name(p);
      if (key.empty()) return {};
    }
  }
  if (key.empty()) return {};
  bool standalone = key == "Pause" || key == "ScrollLock" ||
                    (key.size() >= 2 && key[0] == 'F' && is_digit(key[1]));
  if (!ctrl && !alt && !shift && !standalone) return {};
  std::string out;
  if (ctrl) out += "Ctrl+";
  if (alt) out += "Alt+";
  if (shift) out += "Shift+";
  return out + key;
}

std::optional<HotkeyChord> parse_hotkey_chord(std::string_view text) {
  auto canonical = parse_hotkey(text);
  if (canonical.empty()) return std::nullopt;
  HotkeyChord chord;
  for (auto piece : split_plus(canonical)) {
    if (piece == "Ctrl") {
      chord.ctrl = true;
    } else if (piece == "Alt") {
      chord.alt = true;
    } else if (piece == "Shift") {
      chord.shift = true;
    } else if (piece.size() == 1 && (is_digit(piece[0]) || (piece[0] >= 'A' && piece[0] <= 'Z'))) {
      chord.key = static_cast<uint32_t>(static_cast<unsigned char>(piece[0]));
    } else if (piece.size() >= 2 && piece[0] == 'F' && is_digit(piece[1])) {
      chord.key = 111 + static_cast<uint32_t>(std::stoi(std::string(piece.substr(1))));
    } else {
      for (const auto& k : NAMED_KEYS)
        if (k.name == piece) chord.key = k.code;
    }
  }
  if (chord.key == 0) return std::nullopt;
  return chord;
}

void Hotkeys::set_pause(std::string_view text) {
  auto canonical = parse_hotkey(text);
  auto chord = parse_hotkey_chord(canonical);
  {
    std::lock_guard lock(mutex_);
    text_ = canonical;
    chord_ = chord;
  }
  active_.store(chord.has_value());
}

std::string Hotkeys::pause_text() const {
  std::lock_guard lock(mutex_);
  return text_;
}

std::optional<HotkeyChord> Hotkeys::pause_chord() const {
  std::lock_guard lock(mutex_);
  return chord_;
}

}  // namespace purrlin::settings
