#include <cmath>

#include "settings/hotkey.h"
#include "settings/normalize.h"
#include "settings/settings.h"

namespace purrlin::settings {

namespace {

template <class T>
T keep(const T& v) {
  return v;
}

std::optional<double> finite_or_absent(const std::optional<double>& v) {
  return v && std::isfinite(*v) ? v : std::nullopt;
}

#define PURRLIN_FIELD_ROW(type, key, def, norm, traits) \
  SettingsField{#key, &AppSettings::key, traits, [](AppSettings& s) { s.key = norm(s.key); }},
const SettingsField FIELDS[] = {PURRLIN_SETTINGS_FIELDS(PURRLIN_FIELD_ROW)};
#undef PURRLIN_FIELD_ROW

}  // namespace

std::span<const SettingsField> settings_fields() {
  return FIELDS;
}

const SettingsField* find_settings_field(std::string_view key) {
  for (const auto& f : FIELDS)
    if (f.key == key) return &f;
  return nullptr;
}

}  // namespace purrlin::settings
