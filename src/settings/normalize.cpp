#include "settings/normalize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>

#include "cats/cat_id.h"
#include "core/text.h"
#include "settings/field_rules.h"
#include "settings/hotkey.h"

namespace purrlin::settings {

namespace {

std::string folded(std::string_view v) {
  return text::ascii_lower(text::trim(v));
}

// `key` when it is one of the accepted words, else `otherwise`.
std::string pick(const std::string& key, std::span<const Word> accepted,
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
  return pick(folded(v), LIVE_CHROMA_COLORS, "blue");
}
std::string normalize_keyboard_layout(std::string_view v) {
  return pick(std::string(text::trim(v)), KEYBOARD_LAYOUTS, "65");
}
std::string normalize_keyboard_orientation(std::string_view v) {
  return pick(std::string(text::trim(v)), KEYBOARD_ORIENTATIONS, "cat");
}
std::string normalize_tail_key_mode(std::string_view v) {
  return pick(folded(v), TAIL_KEY_MODES, "smart");
}
std::string normalize_render_mode_setting(std::string_view v) {
  return pick(folded(v), RENDER_MODES, "3d");
}
std::string normalize_collar_color(std::string_view v) {
  return pick(folded(v), COLLAR_COLORS, "none");
}
std::string normalize_name_tag_material(std::string_view v) {
  return pick(folded(v), NAME_TAG_MATERIALS, "silver");
}
std::string normalize_headphone_mode(std::string_view v) {
  return pick(folded(v), HEADPHONE_MODES, "off");
}
std::string normalize_tablet_mode(std::string_view v) {
  return pick(folded(v), TABLET_MODES, "auto");
}
std::string normalize_gamepad_mode(std::string_view v) {
  return pick(folded(v), GAMEPAD_MODES, "auto");
}
std::string normalize_eye_gaze_mode(std::string_view v) {
  return pick(folded(v), EYE_GAZE_MODES, "screen");
}
std::string normalize_hover_fade_mode(std::string_view v) {
  return pick(folded(v), HOVER_FADE_MODES, "off");
}
std::string normalize_treat_flavor(std::string_view v) {
  return pick(folded(v), TREAT_FLAVORS, "tuna");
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

void normalize_loaded(AppSettings& s) {
  for (const auto& f : settings_fields())
    if (f.traits.normalised == Normalised::Always) f.normalise(s);
  keep_3d_only_cat_out_of_2d(s, false, false);
}

void normalize_incoming(AppSettings& s) {
  for (const auto& f : settings_fields())
    if (f.traits.normalised != Normalised::Never) f.normalise(s);
  std::string breed = cats::normalize_cat_id(s.catBreed);
  s.catBreed = cats::is_known_cat_id(breed) ? breed : "black";
  if (s.mcpPort == 0) s.mcpPort = AppSettings{}.mcpPort;
  if (s.obsPort == 0) s.obsPort = AppSettings{}.obsPort;
}

}  // namespace purrlin::settings
