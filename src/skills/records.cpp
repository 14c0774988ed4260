#include "skills/records.h"

#include <algorithm>
#include <limits>

namespace purrlin::skills {

using json::FieldSpec;
using json::Node;

namespace {

using Err = std::optional<std::string>;

// A record may come as an array of its values in field order.
std::optional<std::string> read_fields(const Node& n, std::string_view expecting,
                                       std::span<const FieldSpec> fields) {
  if (!n.is_array()) return json::read_record(n, expecting, fields);
  if (n.truncated) return std::string("recursion limit exceeded");
  if (n.items.size() > fields.size()) {
    return "invalid length " + std::to_string(n.items.size()) + ", expected " +
           std::string(expecting);
  }
  Node obj;
  obj.kind = Node::Kind::Object;
  for (size_t i = 0; i < n.items.size(); ++i) {
    obj.keys.emplace_back(fields[i].key);
    obj.items.push_back(n.items[i]);
  }
  return json::read_record(obj, expecting, fields);
}

// Any JSON value; a key repeated in one of its objects is an error.
std::expected<json::Value, std::string> strict_value(const Node& n) {
  if (n.truncated) return std::unexpected(std::string("recursion limit exceeded"));
  if (n.is_object()) {
    std::vector<std::string> keys = n.keys;
    std::ranges::sort(keys);
    if (auto d = std::ranges::adjacent_find(keys); d != keys.end())
      return std::unexpected("duplicate field `" + *d + "`");
    json::Value out = json::Value::object();
    for (size_t i = 0; i < n.keys.size(); ++i) {
      auto v = strict_value(n.items[i]);
      if (!v) return v;
      out[n.keys[i]] = std::move(*v);
    }
    return out;
  }
  if (n.is_array()) {
    json::Value out = json::Value::array();
    for (const auto& item : n.items) {
      auto v = strict_value(item);
      if (!v) return v;
      out.push_back(std::move(*v));
    }
    return out;
  }
  return json::to_value(n);
}

template <typename T>
auto into(T& out, std::expected<T, std::string> (*reader)(const Node&)) {
  return [&out, reader](const Node& n) -> Err {
    auto v = reader(n);
    if (!v) return v.error();
    out = std::move(*v);
    return std::nullopt;
  };
}

auto str(std::string& out) {
  return into<std::string>(out, json::read_string);
}
auto boolean(bool& out) {
  return into<bool>(out, json::read_bool);
}
auto f64(double& out) {
  return into<double>(out, json::read_f64);
}
auto strings(std::vector<std::string>& out) {
  return into<std::vector<std::string>>(out, json::read_string_list);
}
auto u32(uint32_t& out) {
  return [&out](const Node& n) -> Err {
    auto v = json::read_uint(n, std::numeric_limits<uint32_t>::max(), "u32");
    if (!v) return v.error();
    out = static_cast<uint32_t>(*v);
    return std::nullopt;
  };
}
auto u64(uint64_t& out) {
  return [&out](const Node& n) -> Err {
    auto v = json::read_uint(n, std::numeric_limits<uint64_t>::max(), "u64");
    if (!v) return v.error();
    out = *v;
    return std::nullopt;
  };
}
auto local_text(LocalText& out) {
  return [&out](const Node& n) -> Err {
    if (!n.is_object()) return json::invalid_type(n, "a map");
    LocalText m;
    for (size_t i = 0; i < n.keys.size(); ++i) {
      auto s = json::read_string(n.items[i]);
      if (!s) return s.error();
      if (!m.emplace(n.keys[i], std::move(*s)).second) return "duplicate field `" + n.keys[i] + "`";
    }
    out = std::move(m);
    return std::nullopt;
  };
}

Err read_window(const Node& n, SkillWindowSpec& w) {
  w = {};
  FieldSpec fields[] = {
      {"width", false, f64(w.width)},
      {"height", false, f64(w.height)},
      {"resizable", false, boolean(w.resizable)},
      {"minWidth", false, f64(w.min_width)},
      {"minHeight", false, f64(w.min_height)},
  };
  return read_fields(n, "struct SkillWindowSpec", fields);
}
auto window(SkillWindowSpec& w) {
  return [&w](const Node& n) -> Err { return read_window(n, w); };
}

Err read_meta(const Node& n, InstalledSkillMeta& m) {
  FieldSpec fields[] = {
      {"id", true, str(m.id)},
      {"code", true, str(m.code)},
      {"version", true, str(m.version)},
      {"apiVersion", true, u32(m.api_version)},
      {"minClientVersion", true, str(m.min_client_version)},
      {"author", true, str(m.author)},
      {"official", true, boolean(m.official)},
      {"enabled", true, boolean(m.enabled)},
      {"permissions", true, strings(m.permissions)},
      {"name", true, local_text(m.name)},
      {"tagline", true, local_text(m.tagline)},
      {"sourceUrl", true, str(m.source_url)},
      {"iconSvg", true, str(m.icon_svg)},
      {"packSha256", true, str(m.pack_sha256)},
      {"installedSource", true, str(m.installed_source)},
      {"installedAt", true, u64(m.installed_at)},
      {"window", false, window(m.window)},
  };
  return read_fields(n, "struct InstalledSkillMeta", fields);
}

Err read_entry(const Node& n, SkillRegistryEntry& e) {
  uint64_t pack_bytes = 0;
  std::string license;
  bool offline_only = true;
  LocalText privacy;
  std::string min_client;
  FieldSpec fields[] = {
      {"id", true, str(e.id)},
      {"code", true, str(e.code)},
      {"version", true, str(e.version)},
      {"apiVersion", false, u32(e.api_version)},
      {"minClientVersion", false,
       [&](const Node& v) -> Err {
         if (auto err = str(min_client)(v)) return err;
         e.min_client_version = min_client;
         return std::nullopt;
       }},
      {"author", false, str(e.author)},
      {"license", false, str(license)},
      {"official", false, boolean(e.official)},
      {"platforms", false, strings(e.platforms)},
      {"permissions", false, strings(e.permissions)},
      {"offlineOnly", false, boolean(offline_only)},
      {"name", false, local_text(e.name)},
      {"tagline", false, local_text(e.tagline)},
      {"privacyNote", false, local_text(privacy)},
      {"sourceUrl", false, str(e.source_url)},
      {"packFile", true, str(e.pack_file)},
      {"packSha256", true, str(e.pack_sha256)},
      {"packBytes", false, u64(pack_bytes)},
      {"iconSvg", false, str(e.icon_svg)},
      {"window", false, window(e.window)},
  };
  return read_fields(n, "struct SkillRegistryEntry", fields);
}

template <typename T>
Err read_list(const Node& n, std::vector<T>& out, Err (*one)(const Node&, T&)) {
  if (!n.is_array()) return json::invalid_type(n, "a sequence");
  if (n.truncated) return std::string("recursion limit exceeded");
  out.clear();
  for (const auto& item : n.items) {
    T t;
    if (auto err = one(item, t)) return err;
    out.push_back(std::move(t));
  }
  return std::nullopt;
}

template <typename T>
std::expected<T, std::string> parse_with(std::string_view text, Err (*read)(const Node&, T&)) {
  auto doc = json::parse_strict(text);
  if (!doc) return std::unexpected(doc.error());
  T out;
  if (auto err = read(*doc, out)) return std::unexpected(*err);
  return out;
}

Err read_index(const Node& n, InstalledIndex& idx) {
  idx.schema_version = 1;  // a readable index without the key
  FieldSpec fields[] = {
      {"schemaVersion", false, u32(idx.schema_version)},
      {"skills", false,
       [&](const Node& v) -> Err {
         return read_list<InstalledSkillMeta>(v, idx.skills, read_meta);
       }},
  };
  return read_fields(n, "struct InstalledIndex", fields);
}

Err read_package(const Node& n, SkillPackage& p) {
  FieldSpec fields[] = {
      {"schemaVersion", true, u32(p.schema_version)},
      {"id", true, str(p.id)},
      {"code", true, str(p.code)},
      {"version", true, str(p.version)},
      {"apiVersion", true, u32(p.api_version)},
      {"minClientVersion", true, str(p.min_client_version)},
      {"manifest", true,
       [&](const Node& v) -> Err {
         auto value = strict_value(v);
         if (!value) return value.error();
         p.manifest = std::move(*value);
         return std::nullopt;
       }},
      {"bundleHtml", true, str(p.bundle_html)},
  };
  return read_fields(n, "struct SkillPackage", fields);
}

Err read_registry(const Node& n, SkillRegistryDoc& d) {
  FieldSpec fields[] = {
      {"schemaVersion", true, u32(d.schema_version)},
      {"skills", false,
       [&](const Node& v) -> Err {
         return read_list<SkillRegistryEntry>(v, d.skills, read_entry);
       }},
  };
  return read_fields(n, "struct SkillRegistryDoc", fields);
}

json::Ordered text_map(const LocalText& m) {
  json::Ordered o = json::Ordered::object();
  for (const auto& [k, v] : m) o[k] = v;
  return o;
}

}  // namespace

bool is_supported_permission(std::string_view p) {
  return std::ranges::find(SKILL_PERMISSIONS, p) != std::end(SKILL_PERMISSIONS);
}

json::Ordered window_spec_json(const SkillWindowSpec& w) {
  json::Ordered o = json::Ordered::object();
  o["width"] = w.width;
  o["height"] = w.height;
  o["resizable"] = w.resizable;
  o["minWidth"] = w.min_width;
  o["minHeight"] = w.min_height;
  return o;
}

json::Ordered meta_json(const InstalledSkillMeta& m) {
  json::Ordered o = json::Ordered::object();
  o["id"] = m.id;
  o["code"] = m.code;
  o["version"] = m.version;
  o["apiVersion"] = m.api_version;
  o["minClientVersion"] = m.min_client_version;
  o["author"] = m.author;
  o["official"] = m.official;
  o["enabled"] = m.enabled;
  o["permissions"] = m.permissions;
  o["name"] = text_map(m.name);
  o["tagline"] = text_map(m.tagline);
  o["sourceUrl"] = m.source_url;
  o["iconSvg"] = m.icon_svg;
  o["packSha256"] = m.pack_sha256;
  o["installedSource"] = m.installed_source;
  o["installedAt"] = m.installed_at;
  o["window"] = window_spec_json(m.window);
  return o;
}

json::Ordered meta_list_json(const std::vector<InstalledSkillMeta>& list) {
  json::Ordered a = json::Ordered::array();
  for (const auto& m : list) a.push_back(meta_json(m));
  return a;
}

json::Ordered index_json(const InstalledIndex& index) {
  json::Ordered o = json::Ordered::object();
  o["schemaVersion"] = index.schema_version;
  o["skills"] = meta_list_json(index.skills);
  return o;
}

json::Ordered package_json(const SkillPackage& p) {
  json::Ordered o = json::Ordered::object();
  o["schemaVersion"] = p.schema_version;
  o["id"] = p.id;
  o["code"] = p.code;
  o["version"] = p.version;
  o["apiVersion"] = p.api_version;
  o["minClientVersion"] = p.min_client_version;
  o["manifest"] = json::Ordered::parse(json::write_compact(p.manifest));
  o["bundleHtml"] = p.bundle_html;
  return o;
}

std::expected<InstalledIndex, std::string> parse_installed_index(std::string_view text) {
  return parse_with<InstalledIndex>(text, read_index);
}

std::expected<SkillPackage, std::string> parse_skill_package(std::string_view text) {
  return parse_with<SkillPackage>(text, read_package);
}

std::expected<SkillRegistryDoc, std::string> parse_registry_doc(std::string_view text) {
  return parse_with<SkillRegistryDoc>(text, read_registry);
}

}  // namespace purrlin::skills
