#include "settings/normalize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "cats/cat_id.h"
#include "core/text.h"
#include "settings/hotkey.h"

namespace purrlin::settings {

namespace {

std::string folded(std::string_view v) {
  return text::ascii_lower(text::trim(v));
}

// Returns the first accepted word equal to `key`, else `otherwise`.
template <size_t N>
std::string pick(const std::string& key, const std::array<std::string_view, N>& accepted,
                 std::string_view otherwise) {
  for (auto w : accepted)
    if (key == w) return std::string(w);
  return std::string(otherwise);
}

double percent_or_clamp(double v, double lo, double hi) {
  if (!std::isfinite(v)) return 1.0;
  if (v >= 10.0 && v <= 100.0) v /= 100.0;
  return std::clamp(v, lo, hi);
}

}  // namespace

double normalize_scale(double v) {
  return std::isfinite(v) ? std::clamp(v, 0.2, 1.5) : 1.0;
}
double normalize_opacity(double v) {
  return percent_or_clamp(v, 0.2, 1.0);
}
double normalize_volume(double v) {
  return percent_or_clamp(v, 0.0, 1.0);
}
uint16_t normalize_fps_cap(uint16_t v) {
  return v == 30 || v == 60 ? v : 0;
}

std::string normalize_live_chroma_color(std::string_view v) {
  return pick<2>(folded(v), {"green", "magenta"}, "blue");
}
std::string normalize_keyboard_layout(std::string_view v) {
  return pick<3>(std::string(text::trim(v)), {"108", "98", "macbook"}, "65");
}
std::string normalize_keyboard_orientation(std::string_view v) {
  return pick<1>(std::string(text::trim(v)), {"viewer"}, "cat");
}
std::string normalize_tail_key_mode(std::string_view v) {
  return pick<3>(folded(v), {"custom", "edge", "off"}, "smart");
}
std::string normalize_render_mode_setting(std::string_view v) {
  return pick<1>(folded(v), {"2d"}, "3d");
}
std::string normalize_collar_color(std::string_view v) {
  return pick<4>(folded(v), {"red", "blue", "pink", "green"}, "none");
}
std::string normalize_name_tag_material(std::string_view v) {
  return pick<7>(folded(v), {"gold", "silver", "rose", "cobalt", "obsidian", "cream", "crimson"},
                 "silver");
}
std::string normalize_headphone_mode(std::string_view v) {
  return pick<2>(folded(v), {"auto", "on"}, "off");
}
std::string normalize_tablet_mode(std::string_view v) {
  return pick<2>(folded(v), {"mouse", "tablet"}, "auto");
}
std::string normalize_gamepad_mode(std::string_view v) {
  return pick<2>(folded(v), {"off", "on"}, "auto");
}
std::string normalize_eye_gaze_mode(std::string_view v) {
  return pick<1>(folded(v), {"window"}, "screen");
}
std::string normalize_hover_fade_mode(std::string_view v) {
  return pick<2>(folded(v), {"ctrl", "locked"}, "off");
}
std::string normalize_treat_flavor(std::string_view v) {
  return pick<4>(folded(v), {"chicken", "salmon", "bonito", "lobster"}, "tuna");
}

std::vector<std::string> normalize_tail_key_ids(const std::vector<std::string>& ids) {
  std::vector<std::string> out;
  for (const auto& raw : ids) {
    if (out.size() >= 120) break;
    std::string id;
    for (char c : folded(raw)) {
      bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
      if (keep && id.size() < 24) id += c;
    }
    if (id.empty() || std::ranges::find(out, id) != out.end()) continue;
    out.push_back(std::move(id));
  }
  return out;
}

std::string collapse_whitespace(std::string_view v) {
  std::string joined;
  for (const auto& piece : text::split_white_space(v)) {
    if (!joined.empty()) joined += ' ';
    joined += piece;
  }
  return text::take_chars(joined, 8);
}

std::map<std::string, CatNameTagEntry> normalize_cat_name_tags(
    const std::map<std::string, CatNameTagEntry>& tags) {
  std::map<std::string, CatNameTagEntry> out;
  for (const auto& [raw_key, entry] : tags) {
    if (out.size() >= 128) break;
    std::string key(text::trim(raw_key));
    if (key.empty() || cats::is_special_breed(key)) continue;
    out[key] = CatNameTagEntry{entry.hidden, collapse_whitespace(entry.name),
                               normalize_name_tag_material(entry.material)};
  }
  return out;
}

std::string normalize_obs_eye_anchor(std::string_view v) {
  std::string joined;
  for (const auto& piece : text::split_white_space(text::ascii_lower(text::trim(v)))) {
    if (!joined.empty()) joined += '-';
    joined += piece;
  }
  std::ranges::replace(joined, '_', '-');
  static const std::pair<std::string_view, std::array<std::string_view, 5>> TABLE[] = {
      {"bottom-left", {"bottom-left", "bottomleft", "lower-left", "lowerleft", "bl"}},
      {"bottom-right", {"bottom-right", "bottomright", "lower-right", "lowerright", "br"}},
      {"top-left", {"top-left", "topleft", "upper-left", "upperleft", "tl"}},
      {"top-right", {"top-right", "topright", "upper-right", "upperright", "tr"}},
      {"left", {"left", "mid-left", "middle-left", "l", ""}},
      {"right", {"right", "mid-right", "middle-right", "r", ""}},
      {"top", {"top", "top-center", "top-middle", "t", ""}},
      {"bottom", {"bottom", "bottom-center", "bottom-middle", "b", ""}},
  };
  if (!joined.empty())
    for (const auto& [result, words] : TABLE)
      if (std::ranges::find(words, joined) != words.end()) return std::string(result);
  return "center";
}

std::string map_locale_tag(std::string_view v) {
  std::string t(text::trim(v));
  if (t.empty()) return "en-US";
  t = t.substr(0, t.find('.'));
  t = t.substr(0, t.find('@'));
  std::ranges::replace(t, '_', '-');
  t = text::ascii_lower(t);
  std::string primary = t.substr(0, t.find('-'));
  if (primary == "zh") {
    size_t start = 0;
    while (start <= t.size()) {
      size_t end = t.find('-', start);
      std::string sub = t.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (sub == "hant" || sub == "tw" || sub == "hk" || sub == "mo") return "zh-TW";
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return "zh-CN";
  }
  static const std::pair<std::string_view, std::string_view> PRIMARY[] = {
      {"ja", "ja-JP"}, {"ko", "ko-KR"}, {"es", "es-ES"},
      {"pt", "pt-BR"}, {"ru", "ru-RU"}, {"de", "de-DE"}};
  for (const auto& [p, tag] : PRIMARY)
    if (primary == p) return std::string(tag);
  return "en-US";
}

std::string normalize_language(std::string_view v) {
  auto t = text::trim(v);
  if (t.empty() || text::iequals_ascii(t, "auto")) return "auto";
  return map_locale_tag(t);
}

namespace {
void two_dimensional_rivad(AppSettings& s) {
  if (s.renderMode == "2d" && s.catBreed == "rivad") s.catBreed = "black";
}

// The part of the order that the loader and incoming records share.
void normalize_from_collar_on(AppSettings& s) {
  s.collarColor = normalize_collar_color(s.collarColor);
  s.catNameTags = normalize_cat_name_tags(s.catNameTags);
  s.headphoneMode = normalize_headphone_mode(s.headphoneMode);
  s.tabletMode = normalize_tablet_mode(s.tabletMode);
  s.gamepadMode = normalize_gamepad_mode(s.gamepadMode);
  s.eyeGazeMode = normalize_eye_gaze_mode(s.eyeGazeMode);
  s.hoverFadeMode = normalize_hover_fade_mode(s.hoverFadeMode);
  s.obsEyeAnchor = normalize_obs_eye_anchor(s.obsEyeAnchor);
  s.fpsCap = normalize_fps_cap(s.fpsCap);
  s.language = normalize_language(s.language);
  s.pauseHotkey = parse_hotkey(s.pauseHotkey);
  s.treatFlavor = normalize_treat_flavor(s.treatFlavor);
}
}  // namespace

void normalize_loaded(AppSettings& s) {
  if (s.macOriginX && !std::isfinite(*s.macOriginX)) s.macOriginX.reset();
  if (s.macOriginY && !std::isfinite(*s.macOriginY)) s.macOriginY.reset();
  s.scale = normalize_scale(s.scale);
  s.opacity = normalize_opacity(s.opacity);
  s.soundVolume = normalize_volume(s.soundVolume);
  s.keyboardLayout = normalize_keyboard_layout(s.keyboardLayout);
  s.tailKeyMode = normalize_tail_key_mode(s.tailKeyMode);
  s.tailKeyIds = normalize_tail_key_ids(s.tailKeyIds);
  s.renderMode = normalize_render_mode_setting(s.renderMode);
  two_dimensional_rivad(s);
  s.liveChromaColor = normalize_live_chroma_color(s.liveChromaColor);
  normalize_from_collar_on(s);
}

void normalize_incoming(AppSettings& s) {
  s.scale = normalize_scale(s.scale);
  s.opacity = normalize_opacity(s.opacity);
  s.soundVolume = normalize_volume(s.soundVolume);
  std::string breed = cats::normalize_cat_id(s.catBreed);
  s.catBreed = cats::is_known_cat_id(breed) ? breed : "black";
  if (s.mcpPort == 0) s.mcpPort = 27420;
  if (s.obsPort == 0) s.obsPort = 27421;
  if (!s.obsEnabled) s.obsHidePet = false;
  if (!s.liveCaptureEnabled) s.liveHidePet = false;
  s.liveChromaColor = normalize_live_chroma_color(s.liveChromaColor);
  s.keyboardLayout = normalize_keyboard_layout(s.keyboardLayout);
  s.keyboardOrientation = normalize_keyboard_orientation(s.keyboardOrientation);
  s.tailKeyMode = normalize_tail_key_mode(s.tailKeyMode);
  s.tailKeyIds = normalize_tail_key_ids(s.tailKeyIds);
  s.renderMode = normalize_render_mode_setting(s.renderMode);
  two_dimensional_rivad(s);
  normalize_from_collar_on(s);
}

}  // namespace purrlin::settings
