// The user's settings: the record, its file, its JSON forms.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/json.h"
#include "settings/settings_fields.h"

namespace purrlin::settings {

// The fields in their fixed order, which is the key order of every JSON text of the record.
struct AppSettings {
#define PURRLIN_FIELD_MEMBER(type, key, def, norm, traits) type key = def;
  PURRLIN_SETTINGS_FIELDS(PURRLIN_FIELD_MEMBER)
#undef PURRLIN_FIELD_MEMBER

  bool operator==(const AppSettings&) const = default;
};

// One field of the record as data.
using FieldMember =
    std::variant<std::optional<int32_t> AppSettings::*, std::optional<double> AppSettings::*,
                 std::optional<std::string> AppSettings::*, double AppSettings::*,
                 bool AppSettings::*, std::string AppSettings::*, uint16_t AppSettings::*,
                 uint32_t AppSettings::*, TextList AppSettings::*, NameTags AppSettings::*>;
struct SettingsField {
  std::string_view key;
  FieldMember member;
  FieldTraits traits;
  void (*normalise)(AppSettings&);  // the field's own normaliser, on its value
};
std::span<const SettingsField> settings_fields();
const SettingsField* find_settings_field(std::string_view key);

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
// Never fails: a missing or unreadable file gives the defaults. A file that was read but does not
// parse, and still does not after a short settle (an editor may be writing it), is set aside as
// "settings.json.corrupt-<unix-ms>" first, so no later save loses it; a file that could not be
// read at the moment is left where it is.
AppSettings load_settings();
// The same without touching the file or printing anything: for the headless modes, which run in a
// coding agent's process and leave the app's files to the app.
AppSettings peek_settings();
// Why "settings.json" gave no record. `transient`: the reading failed for a reason of the moment
// (no permission, too many open files); the file may be good and is never set aside for that.
struct SettingsFileError {
  std::string why;
  bool transient = false;
};
// The file's record, normalised as the loader does; the defaults when there is no file; the reason
// when the file is there but does not read whole. Touches nothing.
std::expected<AppSettings, SettingsFileError> read_settings_file();
// The loader's normalisation of a parsed record.
void normalize_loaded(AppSettings& s);
// Only settings::Store writes the file (settings/store.h).

}  // namespace purrlin::settings
