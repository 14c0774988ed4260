#include "settings/field_rules.h"

#include <algorithm>
#include <cstdlib>

#include "cats/cat_id.h"
#include "core/text.h"
#include "settings/normalize.h"

namespace purrlin::settings {

namespace {

struct NameTagDefault {
  std::string_view id;
  std::string_view chinese;
  std::string_view other;
};
constexpr NameTagDefault NAME_TAG_DEFAULTS[] = {
    {"black", "Nilo", "Nilo"},   {"ragdoll", "朵朵", "Latte"}, {"orange-tabby", "大橘", "Mango"},
    {"calico", "花卷", "Mochi"}, {"tuxedo", "奥利奥", "Oreo"}, {"siamese", "煤球", "Mocha"},
};

// The language counts as Chinese when its locale tag has the primary subtag "zh". An "auto"
// setting means the system's language, taken from the locale variables.
bool language_is_chinese(std::string_view language) {
  std::string_view t = text::trim(language);
  std::string tag;
  if (t.empty() || text::iequals_ascii(t, "auto")) {
    tag = "en-US";
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* v = std::getenv(var);
      if (!v) continue;
      std::string_view value = text::trim(v);
      if (value.empty() || text::iequals_ascii(value, "C") || text::iequals_ascii(value, "POSIX"))
        continue;
      tag = map_locale_tag(value);
      break;
    }
  } else {
    tag = map_locale_tag(t);
  }
  return tag.starts_with("zh-");
}

}  // namespace

void keep_3d_only_cat_out_of_2d(AppSettings& s, bool mode_named, bool cat_named) {
  if (s.renderMode != "2d" || s.catBreed != "rivad") return;
  if (mode_named || !cat_named)
    s.catBreed = "black";
  else
    s.renderMode = "3d";
}

void join_changed_fields(AppSettings& s, std::span<const std::string> named) {
  auto was_named = [&](std::string_view key) {
    return std::ranges::find(named, key) != named.end();
  };
  keep_3d_only_cat_out_of_2d(s, was_named("renderMode"), was_named("catBreed"));
  if (!s.obsEnabled) s.obsHidePet = false;
  if (!s.liveCaptureEnabled) s.liveHidePet = false;
}

void set_active_name_tag(AppSettings& s, const std::optional<std::string>& text,
                         const std::optional<std::string>& material, std::string_view language) {
  if ((!text && !material) || cats::is_special_breed(s.catBreed)) return;
  auto [entry, created] = s.catNameTags.try_emplace(s.catBreed);
  if (created) {
    entry->second = CatNameTagEntry{
        .hidden = false,
        .name = std::string(default_name_tag_text(s.catBreed, language_is_chinese(language))),
        .material = "silver"};
  }
  if (text) {
    std::string name = collapse_whitespace(*text);
    if (!name.empty() && s.collarColor == "none") s.collarColor = "red";
    entry->second.name = std::move(name);
  }
  if (material) entry->second.material = normalize_name_tag_material(*material);
}

std::string_view default_name_tag_text(std::string_view cat_id, bool chinese) {
  for (const auto& d : NAME_TAG_DEFAULTS)
    if (d.id == cat_id) return chinese ? d.chinese : d.other;
  return {};
}

}  // namespace purrlin::settings
