#include "wardrobe/repair.h"

#include <map>
#include <set>
#include <system_error>

#include "cats/cat_id.h"
#include "core/files.h"
#include "core/log.h"
#include "core/text.h"
#include "wardrobe/files.h"
#include "wardrobe/import_journal.h"
#include "wardrobe/plaza_url.h"
#include "wardrobe/sets.h"

namespace purrlin::wardrobe {

namespace fs = std::filesystem;
using Mode = std::optional<std::string_view>;

namespace {

constexpr std::string_view DEV_PLAZA_URL = "http://127.0.0.1:5179";

bool dim_ok(const ImportedAccessory& a, Mode mode) {
  return !mode || accessory_dimension(a) == *mode;
}

bool slot_ref_is_valid(const std::vector<ImportedAccessory>& accs, Mode mode, std::string_view slot,
                       std::string_view id) {
  for (const auto& a : accs)
    if (!a.hasCustomImage && !a.hasCommunitySpec && dim_ok(a, mode) && a.slot == slot &&
        a.accessoryId == id)
      return true;
  return false;
}

bool custom_slot_meta_is_valid(const std::vector<ImportedAccessory>& accs, Mode mode,
                               std::string_view slot, const std::optional<std::string>& id,
                               const std::optional<std::string>& hash,
                               const std::optional<std::string>& source) {
  auto custom_here = [&](const ImportedAccessory& a) {
    return a.hasCustomImage && dim_ok(a, mode) && a.slot == slot;
  };
  for (const auto& a : accs) {
    if (!custom_here(a)) continue;
    if ((id && a.id == *id) || (hash && a.imageHash == *hash) ||
        (source && a.sourceSkinId == *source))
      return true;
  }
  if (hash || !source || (id && id->starts_with("acc-custom-"))) return false;
  json::Value assets = load_skin_assets(*source);
  std::optional<std::string> url;
  if (assets.is_object() && assets.contains("customSlotAccessories") &&
      assets["customSlotAccessories"].is_object() && assets["customSlotAccessories"].contains(slot))
    url = text_at(assets["customSlotAccessories"][std::string(slot)], "dataUrl");
  if (!url || url->empty()) return false;
  std::string h = image_hash(*url);
  for (const auto& a : accs)
    if (custom_here(a) && a.imageHash == h) return true;
  return false;
}

bool community_slot_meta_is_valid(const std::vector<ImportedAccessory>& accs, Mode mode,
                                  std::string_view slot, const std::optional<std::string>& id) {
  if (!id || id->empty()) return false;
  for (const auto& a : accs)
    if (a.hasCommunitySpec && dim_ok(a, mode) && a.slot == slot &&
        (a.accessoryId == *id || a.id == *id))
      return true;
  return false;
}

bool prune_set(json::Value& set, const std::vector<ImportedAccessory>& accs, Mode mode,
               const std::optional<std::string>& fallback) {
  if (!set.is_object()) return false;
  bool changed = false;
  for (auto slot : COMMUNITY_SLOTS) {
    auto v = text_at(set, slot);
    if (!v) continue;
    std::string t(text::trim(*v));
    // The untrimmed value is what clear_slot_ref compares, so a padded dangling id stays.
    if (!t.empty() && !slot_ref_is_valid(accs, mode, slot, t))
      changed |= clear_slot_ref(set, slot, t);
  }
  for (const auto& e : custom_slot_meta_entries(set)) {
    auto source = e.sourceSkinId ? e.sourceSkinId : fallback;
    if (!custom_slot_meta_is_valid(accs, mode, e.slot, e.id, e.imageHash, source))
      changed |= remove_custom_slot_meta(set, e.slot, true);
  }
  for (const auto& e : community_slot_meta_entries(set))
    if (!community_slot_meta_is_valid(accs, mode, e.slot, e.id))
      changed |= remove_community_slot_meta(set, e.slot, true);
  return changed;
}

}  // namespace

std::vector<std::string> prune_wardrobe_accessory_refs(WardrobeState& s) {
  const std::vector<ImportedAccessory> accs = s.importedAccessories;
  std::vector<std::string> changed;
  for (auto& skin : s.importedSkins) {
    std::string mode = imported_skin_mode(skin);
    if (prune_set(skin.accessories, accs, mode, skin.id)) changed.push_back(skin.id);
  }
  std::vector<std::string> empty_keys;
  for (auto& [key, set] : s.skinAccessories) {
    Mode mode;
    auto colon = key.find(':');
    std::string_view head = std::string_view(key).substr(0, colon);
    if (colon != std::string::npos && (head == "2d" || head == "3d")) mode = head;
    std::optional<std::string> owner;
    if (auto it = s.skinAssetOwners.find(key); it != s.skinAssetOwners.end()) owner = it->second;
    prune_set(set, accs, mode, owner);
    if (!has_custom_slot_meta(set)) s.skinAssetOwners.erase(key);
    if (!has_any_accessory(set)) empty_keys.push_back(key);
  }
  for (const auto& k : empty_keys) {
    s.skinAccessories.erase(k);
    s.skinAssetOwners.erase(k);
  }
  prune_set(s.activeAccessories, accs, std::nullopt, s.activeAssetSkinId);
  return changed;
}

std::optional<std::string> derive_asset_owner(const std::vector<ImportedAccessory>& accessories,
                                              Mode mode, const json::Value& set) {
  if (!set.is_object() || !set.contains("customSlotMeta") || !set["customSlotMeta"].is_object())
    return std::nullopt;
  auto entries = custom_slot_meta_entries(set);
  for (const auto& e : entries)
    if (e.sourceSkinId && !e.sourceSkinId->empty()) return e.sourceSkinId;
  for (const auto& e : entries) {
    for (const auto& a : accessories) {
      if (!a.hasCustomImage || !dim_ok(a, mode) || a.slot != e.slot) continue;
      bool match = !e.id || (e.imageHash && a.imageHash == *e.imageHash) || a.id == *e.id;
      if (!match) continue;
      if (a.sourceSkinId) return a.sourceSkinId;
      break;
    }
  }
  return std::nullopt;
}

std::optional<std::string> normalize_render_mode(WardrobeState& s, std::string_view cat_breed,
                                                 std::string_view render_mode) {
  const std::string id = cats::normalize_cat_id(cat_breed);
  std::error_code ec;
  const bool asset_file = fs::is_regular_file(skin_assets_path(id), ec);
  prune_wardrobe_accessory_refs(s);
  for (const auto& skin : s.importedSkins) {
    if (skin.id != id) continue;
    s.activeAccessories = skin.accessories;
    if (skin.has_assets_flag() || asset_file) {
      s.activeAssetSkinId = skin.id;
    } else if (has_custom_slot_meta(s.activeAccessories)) {
      auto owner =
          derive_asset_owner(s.importedAccessories, imported_skin_mode(skin), s.activeAccessories);
      s.activeAssetSkinId = owner ? *owner : skin.id;
    } else {
      s.activeAssetSkinId.reset();
    }
    const auto& k = skin.characterKind;
    if (skin.hasSprite2D || k == "sprite_2d" || (skin.hasCustomParts2D && !skin.hasCustomParts3D) ||
        skin.preferredMode == "2d")
      return "2d";
    if (skin.hasProcedural3D || skin.hasGlb3D || k == "procedural_3d" || k == "glb_3d" ||
        skin.preferredMode == "3d")
      return "3d";
    if (skin.dimensions.size() == 1 && (skin.dimensions[0] == "2d" || skin.dimensions[0] == "3d"))
      return skin.dimensions[0];
    return std::nullopt;
  }
  std::string mode = id == "rivad"         ? "3d"
                     : id == "fintoro"     ? "2d"
                     : render_mode == "2d" ? "2d"
                                           : "3d";
  std::string key = mode + ":" + id;
  if (auto it = s.skinAccessories.find(key); it != s.skinAccessories.end()) {
    s.activeAccessories = it->second;
    s.activeAssetSkinId.reset();
    if (has_custom_slot_meta(s.activeAccessories)) {
      if (auto o = s.skinAssetOwners.find(key); o != s.skinAssetOwners.end())
        s.activeAssetSkinId = o->second;
      else
        s.activeAssetSkinId = derive_asset_owner(s.importedAccessories, mode, s.activeAccessories);
    }
  } else {
    s.activeAccessories = default_active_accessories();
    s.activeAssetSkinId.reset();
  }
  if (id == "rivad") return "3d";
  return std::nullopt;
}

std::vector<std::string> repair_wardrobe_state(WardrobeState& s) {
  std::string url(text::trim(s.plazaBaseUrl));
  while (!url.empty() && url.back() == '/') url.pop_back();
  // An address the wardrobe could never open (a "javascript:" link, a foreign plain-http host)
  // is the default's place as well.
  if (url.empty() || url == DEV_PLAZA_URL || !plaza_url_allowed(url))
    s.plazaBaseUrl = default_plaza_base_url();

  if (!s.activeAccessories.is_object()) s.activeAccessories = default_active_accessories();

  std::map<std::string, std::string> preferred;
  for (const auto& skin : s.importedSkins) preferred[skin.id] = skin.preferredMode;
  for (auto& a : s.importedAccessories) {
    if (a.dimension) continue;
    if (a.sourceSkinId && preferred.contains(*a.sourceSkinId))
      a.dimension = preferred[*a.sourceSkinId];
    else if (a.sourceSkinId && a.sourceSkinId->ends_with("-2d"))
      a.dimension = "2d";
    else
      a.dimension = "3d";
  }

  std::set<std::string> keys;
  std::vector<ImportedAccessory> kept;
  for (auto& a : s.importedAccessories)
    if (insert_accessory_identity_key(keys, a)) kept.push_back(std::move(a));
  s.importedAccessories = std::move(kept);

  return prune_wardrobe_accessory_refs(s);
}

namespace {
std::expected<WardrobeState, std::string> wardrobe_from_bytes(std::string_view bytes) {
  if (!files::is_valid_utf8(bytes)) return std::unexpected("not UTF-8");
  return read_wardrobe_state(bytes);
}
}  // namespace

WardrobeState normalize_wardrobe_at_startup() {
  roll_back_interrupted_import();
  const fs::path path = wardrobe_state_path();
  auto bytes = files::read_file(path);
  if (!bytes && bytes.error().kind == files::ReadError::Missing) return default_wardrobe_state();
  WardrobeState s = default_wardrobe_state();
  auto read = bytes ? wardrobe_from_bytes(*bytes) : std::unexpected(bytes.error().message);
  if (read) {
    s = std::move(*read);
  } else if (!bytes && bytes.error().kind == files::ReadError::Failed) {
    log_line("wardrobe.json could not be read (" + read.error() + "); left as it is");
  } else {
    // Unreadable (not UTF-8, too large, not a wardrobe): kept aside so no later save loses it.
    auto settled = files::set_aside_unless_it_settles(path, files::reads_with(wardrobe_from_bytes));
    if (settled.bytes) s = wardrobe_from_bytes(*settled.bytes).value();
  }
  auto changed = repair_wardrobe_state(s);
  if (!changed.empty()) {
    for (const auto& id : changed) {
      delete_thumbs_with_prefix("cat-3d-" + id);
      delete_thumbs_with_prefix("cat-2d-" + id);
    }
    (void)save_wardrobe_state(s);
  }
  return s;
}

}  // namespace purrlin::wardrobe
