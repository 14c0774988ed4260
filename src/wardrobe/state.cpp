#include "wardrobe/state.h"

#include <array>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <system_error>

#include "core/clock.h"
#include "core/files.h"

namespace purrlin::wardrobe {

namespace fs = std::filesystem;
using json::Node;
using Err = std::optional<std::string>;

json::Value default_active_accessories() {
  json::Value v = json::Value::object();
  v["face"] = nullptr;
  v["headTop"] = nullptr;
  v["headset"] = false;
  v["neck"] = nullptr;
  return v;
}

std::string default_plaza_base_url() {
  return std::string(DEFAULT_PLAZA_BASE_URL);
}

WardrobeState default_wardrobe_state() {
  WardrobeState s;
  s.activeAccessories = default_active_accessories();
  return s;
}

fs::path wardrobe_state_path() {
  return files::app_data_dir() / "wardrobe.json";
}

namespace {

// A repeated key anywhere inside a generic value makes the text unreadable as well.
Err check_no_repeats(const Node& n) {
  if (n.truncated) return std::string("recursion limit exceeded");
  if (n.is_object()) {
    std::set<std::string_view> seen;
    for (const auto& k : n.keys)
      if (!seen.insert(k).second) return "duplicate field `" + k + "`";
  }
  for (const auto& item : n.items)
    if (auto e = check_no_repeats(item)) return e;
  return std::nullopt;
}

Err read_any(const Node& n, json::Value& out) {
  if (auto e = check_no_repeats(n)) return e;
  out = json::to_value(n);
  return std::nullopt;
}

Err read_text(const Node& n, std::string& out) {
  auto r = json::read_string(n);
  if (!r) return r.error();
  out = std::move(*r);
  return std::nullopt;
}

Err read_opt_text(const Node& n, std::optional<std::string>& out) {
  if (n.kind == Node::Kind::Null) {
    out.reset();
    return std::nullopt;
  }
  auto r = json::read_string(n);
  if (!r) return r.error();
  out = std::move(*r);
  return std::nullopt;
}

Err read_flag(const Node& n, bool& out) {
  auto r = json::read_bool(n);
  if (!r) return r.error();
  out = *r;
  return std::nullopt;
}

Err read_u64(const Node& n, uint64_t& out) {
  auto r = json::read_uint(n, std::numeric_limits<uint64_t>::max(), "u64");
  if (!r) return r.error();
  out = *r;
  return std::nullopt;
}

// The array form: the fields by position, as an object for read_record.
std::expected<Node, std::string> positional(const Node& n, std::span<const json::FieldSpec> fields,
                                            std::string_view what) {
  if (!n.is_array()) return n;
  if (n.truncated) return std::unexpected(std::string("recursion limit exceeded"));
  if (n.items.size() > fields.size())
    return std::unexpected("invalid length " + std::to_string(n.items.size()) + ", expected " +
                           std::string(what));
  Node o;
  o.kind = Node::Kind::Object;
  for (size_t i = 0; i < n.items.size(); ++i) {
    o.keys.emplace_back(fields[i].key);
    o.items.push_back(n.items[i]);
  }
  return o;
}

// A flag that may also be spelt with a lower-case "d": both spellings are one field.
struct Twin {
  bool seen = false;
};
json::FieldSpec twin_spec(std::string_view key, std::string_view main_key, bool& out,
                          const std::shared_ptr<Twin>& t) {
  return {key, false, [&out, t, main_key](const Node& n) -> Err {
            if (t->seen) return "duplicate field `" + std::string(main_key) + "`";
            t->seen = true;
            return read_flag(n, out);
          }};
}

std::expected<ImportedSkin, std::string> read_skin(const Node& n) {
  ImportedSkin s;
  s.accessories = default_active_accessories();
  std::array<std::shared_ptr<Twin>, 5> twins;
  for (auto& t : twins) t = std::make_shared<Twin>();
  std::vector<json::FieldSpec> fields = {
      {"id", true, [&](const Node& v) { return read_text(v, s.id); }},
      {"shortCode", true, [&](const Node& v) { return read_text(v, s.shortCode); }},
      {"name", true, [&](const Node& v) { return read_text(v, s.name); }},
      {"author", false, [&](const Node& v) { return read_text(v, s.author); }},
      {"description", false, [&](const Node& v) { return read_text(v, s.description); }},
      {"characterKind", false, [&](const Node& v) { return read_opt_text(v, s.characterKind); }},
      {"dimensions", false,
       [&](const Node& v) -> Err {
         auto r = json::read_string_list(v);
         if (!r) return r.error();
         s.dimensions = std::move(*r);
         return std::nullopt;
       }},
      {"preferredMode", false, [&](const Node& v) { return read_text(v, s.preferredMode); }},
      {"skin", true,
       [&](const Node& v) -> Err {
         auto r = cats::cat_skin_from_node(v);
         if (!r) return r.error();
         s.skin = std::move(*r);
         return std::nullopt;
       }},
      {"accessories", false, [&](const Node& v) { return read_any(v, s.accessories); }},
      twin_spec("hasCustomParts2D", "hasCustomParts2D", s.hasCustomParts2D, twins[0]),
      twin_spec("hasCustomParts3D", "hasCustomParts3D", s.hasCustomParts3D, twins[1]),
      twin_spec("hasSprite2D", "hasSprite2D", s.hasSprite2D, twins[2]),
      twin_spec("hasProcedural3D", "hasProcedural3D", s.hasProcedural3D, twins[3]),
      twin_spec("hasGlb3D", "hasGlb3D", s.hasGlb3D, twins[4]),
      {"pinnedFirst", false, [&](const Node& v) { return read_flag(v, s.pinnedFirst); }},
      {"importedAt", false, [&](const Node& v) { return read_u64(v, s.importedAt); }},
      twin_spec("hasCustomParts2d", "hasCustomParts2D", s.hasCustomParts2D, twins[0]),
      twin_spec("hasCustomParts3d", "hasCustomParts3D", s.hasCustomParts3D, twins[1]),
      twin_spec("hasSprite2d", "hasSprite2D", s.hasSprite2D, twins[2]),
      twin_spec("hasProcedural3d", "hasProcedural3D", s.hasProcedural3D, twins[3]),
      twin_spec("hasGlb3d", "hasGlb3D", s.hasGlb3D, twins[4]),
  };
  auto o = positional(n, std::span(fields).first(17), "struct WardrobeImportedSkin");
  if (!o) return std::unexpected(o.error());
  if (auto e = json::read_record(*o, "struct WardrobeImportedSkin", fields))
    return std::unexpected(*e);
  return s;
}

std::expected<ImportedAccessory, std::string> read_accessory(const Node& n) {
  ImportedAccessory a;
  std::vector<json::FieldSpec> fields = {
      {"id", true, [&](const Node& v) { return read_text(v, a.id); }},
      {"sourceSkinId", false, [&](const Node& v) { return read_opt_text(v, a.sourceSkinId); }},
      {"dimension", false, [&](const Node& v) { return read_opt_text(v, a.dimension); }},
      {"slot", true, [&](const Node& v) { return read_text(v, a.slot); }},
      {"accessoryId", true, [&](const Node& v) { return read_text(v, a.accessoryId); }},
      {"name", true, [&](const Node& v) { return read_text(v, a.name); }},
      {"shortCode", false, [&](const Node& v) { return read_opt_text(v, a.shortCode); }},
      {"communityMode", false, [&](const Node& v) { return read_opt_text(v, a.communityMode); }},
      {"hasCommunitySpec", false, [&](const Node& v) { return read_flag(v, a.hasCommunitySpec); }},
      {"color", false, [&](const Node& v) { return read_opt_text(v, a.color); }},
      {"accent", false, [&](const Node& v) { return read_opt_text(v, a.accent); }},
      {"transform", false, [&](const Node& v) { return read_any(v, a.transform); }},
      {"hasCustomImage", false, [&](const Node& v) { return read_flag(v, a.hasCustomImage); }},
      {"imageHash", false, [&](const Node& v) { return read_opt_text(v, a.imageHash); }},
      {"importedAt", false, [&](const Node& v) { return read_u64(v, a.importedAt); }},
  };
  auto o = positional(n, fields, "struct WardrobeImportedAccessory");
  if (!o) return std::unexpected(o.error());
  if (auto e = json::read_record(*o, "struct WardrobeImportedAccessory", fields))
    return std::unexpected(*e);
  return a;
}

template <class T, class F>
Err read_list(const Node& n, std::vector<T>& out, F read_one) {
  if (!n.is_array()) return json::invalid_type(n, "a sequence");
  out.clear();
  for (const auto& item : n.items) {
    auto r = read_one(item);
    if (!r) return r.error();
    out.push_back(std::move(*r));
  }
  return std::nullopt;
}

std::expected<WardrobeState, std::string> read_state(const Node& n) {
  WardrobeState s = default_wardrobe_state();
  std::vector<json::FieldSpec> fields = {
      {"plazaBaseUrl", false, [&](const Node& v) { return read_text(v, s.plazaBaseUrl); }},
      {"activeAccessories", false, [&](const Node& v) { return read_any(v, s.activeAccessories); }},
      {"activeAssetSkinId", false,
       [&](const Node& v) { return read_opt_text(v, s.activeAssetSkinId); }},
      {"skinAccessories", false,
       [&](const Node& v) -> Err {
         if (!v.is_object()) return json::invalid_type(v, "a map");
         if (auto e = check_no_repeats(v)) return e;
         for (size_t i = 0; i < v.keys.size(); ++i)
           s.skinAccessories[v.keys[i]] = json::to_value(v.items[i]);
         return std::nullopt;
       }},
      {"skinAssetOwners", false,
       [&](const Node& v) -> Err {
         if (!v.is_object()) return json::invalid_type(v, "a map");
         if (auto e = check_no_repeats(v)) return e;
         for (size_t i = 0; i < v.keys.size(); ++i) {
           auto r = json::read_string(v.items[i]);
           if (!r) return r.error();
           s.skinAssetOwners[v.keys[i]] = *r;
         }
         return std::nullopt;
       }},
      {"importedSkins", false,
       [&](const Node& v) { return read_list(v, s.importedSkins, read_skin); }},
      {"importedAccessories", false,
       [&](const Node& v) { return read_list(v, s.importedAccessories, read_accessory); }},
  };
  auto o = positional(n, fields, "struct WardrobeState");
  if (!o) return std::unexpected(o.error());
  if (auto e = json::read_record(*o, "struct WardrobeState", fields)) return std::unexpected(*e);
  return s;
}

json::Ordered opt(const std::optional<std::string>& v) {
  return v ? json::Ordered(*v) : json::Ordered(nullptr);
}

}  // namespace

std::expected<WardrobeState, std::string> read_wardrobe_state(std::string_view text) {
  auto n = json::parse_strict(text);
  if (!n) return std::unexpected(n.error());
  return read_state(*n);
}

json::Ordered imported_skin_to_ordered(const ImportedSkin& s) {
  json::Ordered o = json::Ordered::object();
  o["id"] = s.id;
  o["shortCode"] = s.shortCode;
  o["name"] = s.name;
  o["author"] = s.author;
  o["description"] = s.description;
  o["characterKind"] = opt(s.characterKind);
  o["dimensions"] = s.dimensions;
  o["preferredMode"] = s.preferredMode;
  o["skin"] = cats::cat_skin_to_ordered(s.skin);
  o["accessories"] = json::Ordered(s.accessories);
  o["hasCustomParts2D"] = s.hasCustomParts2D;
  o["hasCustomParts3D"] = s.hasCustomParts3D;
  o["hasSprite2D"] = s.hasSprite2D;
  o["hasProcedural3D"] = s.hasProcedural3D;
  o["hasGlb3D"] = s.hasGlb3D;
  o["pinnedFirst"] = s.pinnedFirst;
  o["importedAt"] = s.importedAt;
  return o;
}

json::Ordered imported_accessory_to_ordered(const ImportedAccessory& a) {
  json::Ordered o = json::Ordered::object();
  o["id"] = a.id;
  o["sourceSkinId"] = opt(a.sourceSkinId);
  o["dimension"] = opt(a.dimension);
  o["slot"] = a.slot;
  o["accessoryId"] = a.accessoryId;
  o["name"] = a.name;
  o["shortCode"] = opt(a.shortCode);
  o["communityMode"] = opt(a.communityMode);
  o["hasCommunitySpec"] = a.hasCommunitySpec;
  o["color"] = opt(a.color);
  o["accent"] = opt(a.accent);
  o["transform"] = json::Ordered(a.transform);
  o["hasCustomImage"] = a.hasCustomImage;
  o["imageHash"] = opt(a.imageHash);
  o["importedAt"] = a.importedAt;
  return o;
}

json::Ordered wardrobe_to_ordered(const WardrobeState& s) {
  json::Ordered o = json::Ordered::object();
  o["plazaBaseUrl"] = s.plazaBaseUrl;
  o["activeAccessories"] = json::Ordered(s.activeAccessories);
  o["activeAssetSkinId"] = opt(s.activeAssetSkinId);
  if (!s.skinAccessories.empty()) {
    json::Ordered m = json::Ordered::object();
    for (const auto& [k, v] : s.skinAccessories) m[k] = json::Ordered(v);
    o["skinAccessories"] = std::move(m);
  }
  if (!s.skinAssetOwners.empty()) {
    json::Ordered m = json::Ordered::object();
    for (const auto& [k, v] : s.skinAssetOwners) m[k] = v;
    o["skinAssetOwners"] = std::move(m);
  }
  json::Ordered skins = json::Ordered::array();
  for (const auto& sk : s.importedSkins) skins.push_back(imported_skin_to_ordered(sk));
  o["importedSkins"] = std::move(skins);
  json::Ordered accs = json::Ordered::array();
  for (const auto& a : s.importedAccessories) accs.push_back(imported_accessory_to_ordered(a));
  o["importedAccessories"] = std::move(accs);
  return o;
}

std::string wardrobe_json_compact(const WardrobeState& s) {
  return json::write_compact(wardrobe_to_ordered(s));
}

std::expected<void, std::string> save_wardrobe_state(const WardrobeState& s) {
  const fs::path target = wardrobe_state_path();
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) return std::unexpected("Failed to create wardrobe dir: " + ec.message());
  std::string text = json::write_pretty(wardrobe_to_ordered(s));
  static std::atomic<uint64_t> counter{0};
  auto r = files::atomic_write(target, text, {.counter = &counter});
  if (!r) return std::unexpected("Failed to write wardrobe: " + r.error());
  return {};
}

std::string accessory_dimension(const ImportedAccessory& a) {
  return a.dimension && *a.dimension == "2d" ? "2d" : "3d";
}

std::string imported_skin_mode(const ImportedSkin& s) {
  const auto& k = s.characterKind;
  if (s.hasSprite2D) return "2d";
  if (k && *k == "sprite_2d") return "2d";
  if (s.hasProcedural3D || s.hasGlb3D) return "3d";
  if (k && (*k == "procedural_3d" || *k == "glb_3d")) return "3d";
  if (s.hasCustomParts3D && !s.hasCustomParts2D) return "3d";
  if (s.hasCustomParts2D && !s.hasCustomParts3D) return "2d";
  if (s.shortCode.starts_with("PL2D-")) return "2d";
  if (s.preferredMode == "2d") return "2d";
  if (s.dimensions.size() == 1 && s.dimensions[0] == "2d") return "2d";
  return "3d";
}

std::string accessory_identity_key(const ImportedAccessory& a) {
  std::string prefix, third;
  if (a.hasCommunitySpec) {
    prefix = "community:";
    third = a.accessoryId;
  } else if (a.hasCustomImage && a.imageHash && !a.imageHash->empty()) {
    prefix = "custom:";
    third = *a.imageHash;
  } else if (a.hasCustomImage) {
    prefix = "custom-name:";
    third = a.name;
  } else {
    prefix = "builtin:";
    third = a.accessoryId;
  }
  return prefix + accessory_dimension(a) + ":" + a.slot + ":" + third;
}

bool insert_accessory_identity_key(std::set<std::string>& keys, const ImportedAccessory& a) {
  return keys.insert(accessory_identity_key(a)).second;
}

std::string image_hash(std::string_view bytes) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

uint64_t unix_now() {
  return clock::unix_time_ms() / 1000;
}

uint64_t bumped(uint64_t old, uint64_t now) {
  uint64_t next = old == std::numeric_limits<uint64_t>::max() ? old : old + 1;
  return std::max(now, next);
}

}  // namespace purrlin::wardrobe
