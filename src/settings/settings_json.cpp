#include <cmath>
#include <limits>
#include <type_traits>

#include "settings/settings.h"

namespace purrlin::settings {

namespace {

using json::FieldSpec;
using json::Node;
using Err = std::optional<std::string>;

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

Err read_name_tag(const Node& n, CatNameTagEntry& e);

// Reads one value of the field's type with the record reader's error texts.
template <class T>
Err read_value(const Node& n, T& dst) {
  auto store = [&dst](auto&& r) -> Err {
    if (!r) return r.error();
    dst = static_cast<T>(*r);
    return std::nullopt;
  };
  if constexpr (is_optional<T>::value) {
    if (n.kind == Node::Kind::Null) {
      dst.reset();
      return std::nullopt;
    }
    typename T::value_type v{};
    if (auto err = read_value(n, v)) return err;
    dst = std::move(v);
    return std::nullopt;
  } else if constexpr (std::is_same_v<T, bool>) {
    return store(json::read_bool(n));
  } else if constexpr (std::is_same_v<T, double>) {
    return store(json::read_f64(n));
  } else if constexpr (std::is_same_v<T, int32_t>) {
    return store(json::read_int(n, std::numeric_limits<int32_t>::min(),
                                std::numeric_limits<int32_t>::max(), "i32"));
  } else if constexpr (std::is_same_v<T, uint16_t>) {
    return store(json::read_uint(n, 65535, "u16"));
  } else if constexpr (std::is_same_v<T, uint32_t>) {
    return store(json::read_uint(n, 4294967295u, "u32"));
  } else if constexpr (std::is_same_v<T, std::string>) {
    return store(json::read_string(n));
  } else if constexpr (std::is_same_v<T, TextList>) {
    return store(json::read_string_list(n));
  } else {
    static_assert(std::is_same_v<T, NameTags>);
    if (n.kind != Node::Kind::Object) return json::invalid_type(n, "a map");
    dst.clear();
    for (size_t i = 0; i < n.keys.size() && i < n.items.size(); ++i) {
      CatNameTagEntry e;
      if (auto err = read_name_tag(n.items[i], e)) return err;
      dst[n.keys[i]] = std::move(e);  // a repeated cat id: the later entry wins
    }
    return std::nullopt;
  }
}

Err read_name_tag(const Node& n, CatNameTagEntry& e) {
  e = CatNameTagEntry{};
  const FieldSpec fields[] = {
      {"hidden", false, [&e](const Node& v) { return read_value(v, e.hidden); }},
      {"name", false, [&e](const Node& v) { return read_value(v, e.name); }},
      {"material", false, [&e](const Node& v) { return read_value(v, e.material); }}};
  return json::read_record(n, "struct CatNameTagEntry", fields);
}

// Builds the record as a JSON object of type J (field order for Ordered, sorted for Value).
// Absent x and y are written as null, other absent optional fields are left out; a float that is
// not finite is written as null.
template <class J>
J to_json(const AppSettings& s) {
  auto num = [](double v) -> J { return std::isfinite(v) ? J(v) : J(nullptr); };
  J o = J::object();
  for (const auto& f : settings_fields()) {
    std::string key(f.key);
    std::visit(
        [&](auto m) {
          const auto& v = s.*m;
          using T = std::remove_cvref_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::optional<int32_t>>) {
            o[key] = v ? J(*v) : J(nullptr);
          } else if constexpr (std::is_same_v<T, std::optional<double>>) {
            if (v) o[key] = num(*v);
          } else if constexpr (is_optional<T>::value) {
            if (v) o[key] = *v;
          } else if constexpr (std::is_same_v<T, double>) {
            o[key] = num(v);
          } else if constexpr (std::is_same_v<T, TextList>) {
            J a = J::array();
            for (const auto& id : v) a.push_back(id);
            o[key] = std::move(a);
          } else if constexpr (std::is_same_v<T, NameTags>) {
            J tags = J::object();
            for (const auto& [id, e] : v) {
              J entry = J::object();
              entry["hidden"] = e.hidden;
              entry["name"] = e.name;
              entry["material"] = e.material;
              tags[id] = std::move(entry);
            }
            o[key] = std::move(tags);
          } else {
            o[key] = v;
          }
        },
        f.member);
  }
  return o;
}

}  // namespace

AppSettings default_app_settings() {
  return AppSettings{};
}

std::expected<AppSettings, std::string> settings_from_node(const Node& n) {
  AppSettings s;
  std::vector<FieldSpec> specs;
  specs.reserve(settings_fields().size());
  for (const auto& f : settings_fields())
    specs.push_back({f.key, f.traits.required, [&s, &f](const Node& v) {
                       return std::visit([&](auto m) { return read_value(v, s.*m); }, f.member);
                     }});
  if (auto err = json::read_record(n, "struct AppSettings", specs)) return std::unexpected(*err);
  return s;
}

std::expected<AppSettings, std::string> parse_settings_json(std::string_view text) {
  auto node = json::parse_strict(text);
  if (!node) return std::unexpected(node.error());
  return settings_from_node(*node);
}

std::expected<AppSettings, std::string> settings_from_json_value(const json::Value& value) {
  return settings_from_node(json::to_node(value));
}

std::string serialize_settings_compact(const AppSettings& s) {
  return json::write_compact(to_json<json::Ordered>(s));
}

std::string serialize_settings_pretty(const AppSettings& s) {
  return json::write_pretty(to_json<json::Ordered>(s));
}

json::Value settings_to_json_value(const AppSettings& s) {
  return to_json<json::Value>(s);
}

}  // namespace purrlin::settings
