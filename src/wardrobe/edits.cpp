#include "wardrobe/edits.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cats/cat_id.h"
#include "cats/cat_store.h"
#include "core/text.h"
#include "wardrobe/files.h"
#include "wardrobe/repair.h"
#include "wardrobe/sets.h"

namespace purrlin::wardrobe {

namespace fs = std::filesystem;

namespace {

std::string mode_of(std::string_view render_mode) {
  return render_mode == "2d" ? "2d" : "3d";
}

// Removes library record `r` from one set; `force` for custom images whose owner matches.
bool remove_record_from_set(json::Value& set, const ImportedAccessory& r, bool force) {
  if (r.hasCommunitySpec) return remove_community_slot_meta(set, r.slot, false, r.accessoryId);
  if (r.hasCustomImage) {
    std::optional<std::string_view> hash;
    if (r.imageHash) hash = *r.imageHash;
    return remove_custom_slot_meta(set, r.slot, force, r.id, hash);
  }
  return clear_slot_ref(set, r.slot, r.accessoryId);
}

bool assets_have_content(const json::Value& a) {
  auto obj = [&](const char* k) { return a.contains(k) && a[k].is_object() && !a[k].empty(); };
  auto text = [](const json::Value& o, const char* k) {
    auto t = text_at(o, k);
    return t && !t->empty();
  };
  if (obj("customParts2D") || obj("customParts3D") || obj("customSlotAccessories")) return true;
  if (a.contains("customSticker") && text(a["customSticker"], "dataUrl")) return true;
  if (a.contains("sprite2d") && a["sprite2d"].is_object() && a["sprite2d"].contains("layers") &&
      a["sprite2d"]["layers"].is_object() && !a["sprite2d"]["layers"].empty())
    return true;
  if (a.contains("procedural3d") && a["procedural3d"].is_object() &&
      a["procedural3d"].contains("primitives") && a["procedural3d"]["primitives"].is_array() &&
      !a["procedural3d"]["primitives"].empty())
    return true;
  return a.contains("glb3d") && (text(a["glb3d"], "dataUrl") || text(a["glb3d"], "url"));
}

}  // namespace

void sync_active_accessories(WardrobeState& w, std::string_view cat, std::string_view render_mode,
                             bool persist) {
  const std::string mode = mode_of(render_mode);
  if (persist) {
    auto skin = std::find_if(w.importedSkins.begin(), w.importedSkins.end(),
                             [&](const ImportedSkin& s) { return s.id == cat; });
    if (skin != w.importedSkins.end()) {
      skin->accessories = w.activeAccessories;
    } else if (std::string id = cats::normalize_cat_id(cat); !text::trim(cat).empty()) {
      std::string key = mode + ":" + id;
      if (has_any_accessory(w.activeAccessories)) {
        w.skinAccessories[key] = w.activeAccessories;
        if (has_custom_slot_meta(w.activeAccessories)) {
          if (w.activeAssetSkinId) w.skinAssetOwners[key] = *w.activeAssetSkinId;
        } else {
          w.skinAssetOwners.erase(key);
        }
      } else {
        w.skinAccessories.erase(key);
        w.skinAssetOwners.erase(key);
      }
    }
  }
  const auto& set = w.activeAccessories;
  if (!set.is_object()) return;
  json::Value t = set.contains("transforms") && set["transforms"].is_object() ? set["transforms"]
                                                                              : json::Value();
  auto t_of = [&](std::string_view slot) -> std::optional<json::Value> {
    if (t.is_object() && t.contains(slot)) return t[std::string(slot)];
    return std::nullopt;
  };
  struct Builtin {
    std::string_view slot, color, accent;
  };
  for (auto b : {Builtin{"headTop", "headTopColor", "headTopAccent"}, Builtin{"face", "", ""},
                 Builtin{"neck", "neckColor", "neckAccent"}}) {
    auto v = text_at(set, b.slot);
    if (!v || v->empty()) continue;
    for (auto& a : w.importedAccessories) {
      if (a.hasCustomImage || accessory_dimension(a) != mode || a.slot != b.slot ||
          a.accessoryId != *v)
        continue;
      if (auto tr = t_of(b.slot)) a.transform = *tr;
      if (!b.color.empty()) {
        if (auto c = text_at(set, b.color)) a.color = c;
        if (auto c = text_at(set, b.accent)) a.accent = c;
      }
      break;
    }
  }
  for (const auto& e : custom_slot_meta_entries(set)) {
    auto tr = t_of(e.slot);
    if (!tr) continue;
    auto source = e.sourceSkinId ? e.sourceSkinId : w.activeAssetSkinId;
    for (auto& a : w.importedAccessories) {
      if (!a.hasCustomImage || accessory_dimension(a) != mode || a.slot != e.slot) continue;
      if ((e.imageHash && a.imageHash == *e.imageHash) || (e.id && a.id == *e.id) ||
          (source && a.sourceSkinId == *source)) {
        a.transform = *tr;
        break;
      }
    }
  }
  for (const auto& e : community_slot_meta_entries(set)) {
    auto tr = t_of(e.slot);
    if (!tr || !e.id || e.id->empty()) continue;
    for (auto& a : w.importedAccessories)
      if (a.hasCommunitySpec && accessory_dimension(a) == mode && a.slot == e.slot &&
          a.accessoryId == *e.id) {
        a.transform = *tr;
        break;
      }
  }
}

std::expected<void, std::string> set_active_wardrobe_accessories(
    WardrobeState& w, const json::Value& accessories, std::optional<std::string> asset_skin_id,
    bool persist, std::string_view cat_breed, std::string_view render_mode) {
  w.activeAccessories = normalize_active_accessories(accessories);
  bool cat_has_assets =
      std::any_of(w.importedSkins.begin(), w.importedSkins.end(),
                  [&](const ImportedSkin& s) { return s.id == cat_breed && s.has_assets_flag(); });
  std::optional<std::string> cat;
  if (cat_has_assets) cat = std::string(cat_breed);
  if (has_custom_slot_meta(w.activeAccessories)) {
    std::optional<std::string> asked;
    if (asset_skin_id && !text::trim(*asset_skin_id).empty())
      asked = std::string(text::trim(*asset_skin_id));
    if (!asked)
      asked = derive_asset_owner(w.importedAccessories, mode_of(render_mode), w.activeAccessories);
    if (!asked) asked = cat;
    if (asked) w.activeAssetSkinId = asked;
  } else {
    w.activeAssetSkinId = cat;
  }
  sync_active_accessories(w, cat_breed, render_mode, persist);
  return save_wardrobe_state(w);
}

void remove_custom_slot_image(std::string_view skin_id, std::string_view slot) {
  std::error_code ec;
  if (!fs::exists(skin_assets_path(skin_id), ec)) return;
  json::Value a = load_skin_assets(skin_id);
  if (!a.is_object() || !a.contains("customSlotAccessories") ||
      !a["customSlotAccessories"].is_object() || !a["customSlotAccessories"].contains(slot))
    return;
  a["customSlotAccessories"].erase(std::string(slot));
  if (assets_have_content(a))
    (void)write_skin_assets(skin_id, a);
  else
    delete_skin_assets(skin_id);
}

std::expected<void, std::string> delete_wardrobe_accessory(WardrobeState& w, std::string_view id) {
  auto it = std::find_if(w.importedAccessories.begin(), w.importedAccessories.end(),
                         [&](const ImportedAccessory& a) { return a.id == id; });
  if (it == w.importedAccessories.end()) return {};
  const ImportedAccessory r = std::move(*it);
  w.importedAccessories.erase(it);
  std::erase_if(w.importedAccessories, [&](const ImportedAccessory& a) { return a.id == id; });
  const std::string d = accessory_dimension(r);
  const uint64_t now = unix_now();

  remove_record_from_set(
      w.activeAccessories, r,
      r.hasCustomImage && r.sourceSkinId && r.sourceSkinId == w.activeAssetSkinId);
  std::vector<std::string> noted;
  for (auto& s : w.importedSkins) {
    if (imported_skin_mode(s) != d) continue;
    bool force = r.hasCustomImage && r.sourceSkinId == s.id;
    if (remove_record_from_set(s.accessories, r, force)) {
      noted.push_back(s.id);
      if (r.hasCustomImage || r.hasCommunitySpec) s.importedAt = bumped(s.importedAt, now);
    }
  }
  std::vector<std::string> gone;
  for (auto& [key, set] : w.skinAccessories) {
    if (!key.starts_with(d + ":")) continue;
    auto owner = w.skinAssetOwners.find(key);
    bool force =
        r.hasCustomImage && owner != w.skinAssetOwners.end() && r.sourceSkinId == owner->second;
    remove_record_from_set(set, r, force);
    if (!has_custom_slot_meta(set)) w.skinAssetOwners.erase(key);
    if (!has_any_accessory(set)) gone.push_back(key);
  }
  for (const auto& k : gone) {
    w.skinAccessories.erase(k);
    w.skinAssetOwners.erase(k);
  }

  if (r.hasCommunitySpec) {
    bool still = std::any_of(w.importedAccessories.begin(), w.importedAccessories.end(),
                             [&](const ImportedAccessory& a) {
                               return a.hasCommunitySpec && a.accessoryId == r.accessoryId;
                             });
    if (!still) delete_accessory_spec(r.accessoryId);
    // The page's keys drop the ":" of the id, as the key sanitiser does.
    delete_thumbs_with_prefix("acc-3d-" + sanitize_thumb_key(r.accessoryId));
  } else if (r.hasCustomImage) {
    delete_thumbs_with_prefix("acc-custom-" + r.id);
    if (r.sourceSkinId) remove_custom_slot_image(*r.sourceSkinId, r.slot);
    for (const auto& s : noted)
      if (s != r.sourceSkinId) remove_custom_slot_image(s, r.slot);
  }
  for (const auto& s : noted) {
    delete_thumbs_with_prefix("cat-3d-" + s);
    delete_thumbs_with_prefix("cat-2d-" + s);
  }
  return save_wardrobe_state(w);
}

std::expected<void, std::string> delete_wardrobe_skin(WardrobeState& w, const std::string& id,
                                                      bool reselect_black,
                                                      std::string_view render_mode) {
  std::erase_if(w.importedSkins, [&](const ImportedSkin& s) { return s.id == id; });
  std::erase_if(w.importedAccessories,
                [&](const ImportedAccessory& a) { return a.sourceSkinId == id; });
  prune_wardrobe_accessory_refs(w);
  (void)cats::delete_cat_skin(id);
  delete_skin_assets(id);
  delete_thumbs_with_prefix("cat-3d-" + id);
  delete_thumbs_with_prefix("cat-2d-" + id);
  if (w.activeAssetSkinId == id) {
    w.activeAssetSkinId.reset();
    w.activeAccessories = default_active_accessories();
  }
  if (auto r = save_wardrobe_state(w); !r) return r;
  if (reselect_black) {
    normalize_render_mode(w, "black", render_mode);
    (void)save_wardrobe_state(w);
  }
  return {};
}

}  // namespace purrlin::wardrobe
