#include <cmath>
#include <type_traits>

#include "core/json_record.h"
#include "settings/settings.h"

namespace purrlin::settings {

namespace {

using json::field;

// A number that is not finite is written as null, so the generic value says what the text does.
json::Codec<double> f64() {
  auto c = json::codec<double>();
  c.write = [](const double& v) {
    return std::isfinite(v) ? json::Ordered(v) : json::Ordered(nullptr);
  };
  return c;
}

const json::Record<CatNameTagEntry>& name_tag_record() {
  using E = CatNameTagEntry;
  static const json::Record<E> r{
      "struct CatNameTagEntry",
      {field("hidden", &E::hidden), field("name", &E::name), field("material", &E::material)}};
  return r;
}

// One row of the settings table as a field of the JSON record. Absent optionals are left out,
// but for the window position (the optional whole numbers), which is written as null.
json::Field<AppSettings> json_field(const SettingsField& f) {
  const json::FieldOptions options{.required = f.traits.required};
  const json::FieldOptions omit_absent{.required = f.traits.required, .omit_empty = true};
  return std::visit(
      [&](auto m) {
        using T = std::remove_reference_t<decltype(std::declval<AppSettings&>().*m)>;
        if constexpr (std::is_same_v<T, double>) {
          return field(f.key, m, f64(), options);
        } else if constexpr (std::is_same_v<T, std::optional<double>>) {
          return field(f.key, m, json::optional_of(f64()), omit_absent);
        } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
          return field(f.key, m, omit_absent);
        } else if constexpr (std::is_same_v<T, NameTags>) {
          // A cat id given twice: the later entry wins.
          return field(f.key, m,
                       json::map_of(json::record_codec(name_tag_record()), "field",
                                    json::RepeatedKey::LaterWins),
                       options);
        } else {
          return field(f.key, m, options);
        }
      },
      f.member);
}

const json::Record<AppSettings>& settings_record() {
  static const json::Record<AppSettings> r = [] {
    json::Record<AppSettings> rec{"struct AppSettings", {}};
    for (const auto& f : settings_fields()) rec.fields.push_back(json_field(f));
    return rec;
  }();
  return r;
}

}  // namespace

AppSettings default_app_settings() {
  return AppSettings{};
}

std::expected<AppSettings, std::string> settings_from_node(const json::Node& n) {
  AppSettings s;
  if (auto err = json::read_into(n, settings_record(), s)) return std::unexpected(*err);
  return s;
}

std::expected<AppSettings, std::string> parse_settings_json(std::string_view text) {
  return json::parse_record(text, settings_record());
}

std::expected<AppSettings, std::string> settings_from_json_value(const json::Value& value) {
  return settings_from_node(json::to_node(value));
}

std::string serialize_settings_compact(const AppSettings& s) {
  return json::write_compact(json::write_record(s, settings_record()));
}

std::string serialize_settings_pretty(const AppSettings& s) {
  return json::write_pretty(json::write_record(s, settings_record()));
}

json::Value settings_to_json_value(const AppSettings& s) {
  return json::Value(json::write_record(s, settings_record()));
}

}  // namespace purrlin::settings
