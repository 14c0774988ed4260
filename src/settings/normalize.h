// Normalisers for settings values that arrive from outside: pure, never failing; an unrecognised
// value becomes the field's default.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"

namespace purrlin::settings {

double normalize_scale(double v);
double normalize_opacity(double v);
double normalize_volume(double v);
uint16_t normalize_fps_cap(uint16_t v);
std::string normalize_live_chroma_color(std::string_view v);
std::string normalize_keyboard_layout(std::string_view v);
std::string normalize_keyboard_orientation(std::string_view v);
std::string normalize_tail_key_mode(std::string_view v);
std::vector<std::string> normalize_tail_key_ids(const std::vector<std::string>& ids);
std::string normalize_render_mode_setting(std::string_view v);
std::string normalize_collar_color(std::string_view v);
std::string normalize_name_tag_material(std::string_view v);
std::string collapse_whitespace(std::string_view v);
std::map<std::string, CatNameTagEntry> normalize_cat_name_tags(
    const std::map<std::string, CatNameTagEntry>& tags);
std::string normalize_headphone_mode(std::string_view v);
std::string normalize_tablet_mode(std::string_view v);
std::string normalize_gamepad_mode(std::string_view v);
std::string normalize_eye_gaze_mode(std::string_view v);
std::string normalize_hover_fade_mode(std::string_view v);
std::string normalize_obs_eye_anchor(std::string_view v);
std::string normalize_language(std::string_view v);
std::string normalize_treat_flavor(std::string_view v);

// One of the nine supported locale tags for any language text ("en_GB.UTF-8" -> "en-US").
std::string map_locale_tag(std::string_view v);

// Every field of a record that a page or a tool changed, before it is stored: each field's
// normaliser, the known-cat rule for catBreed and zero ports. The rules that join fields are in
// settings/field_rules.h.
void normalize_incoming(AppSettings& s);

}  // namespace purrlin::settings
