#include "wardrobe/sets.h"

#include <utility>

#include "core/text.h"
#include "wardrobe/state.h"

namespace purrlin::wardrobe {

std::optional<std::string> text_at(const json::Value& o, std::string_view key) {
  if (!o.is_object()) return std::nullopt;
  auto it = o.find(key);
  if (it == o.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

namespace {

// Removes `slot` from the object at `container` and the container itself when it became empty.
bool remove_entry(json::Value& set, std::string_view container, std::string_view slot) {
  auto it = set.find(container);
  if (it == set.end() || !it->is_object() || !it->contains(slot)) return false;
  it->erase(std::string(slot));
  if (it->empty()) set.erase(std::string(container));
  return true;
}

bool non_empty_object(const json::Value& set, std::string_view key) {
  auto it = set.find(key);
  return it != set.end() && it->is_object() && !it->empty();
}

}  // namespace

bool remove_slot_transform(json::Value& set, std::string_view slot) {
  if (!set.is_object()) return false;
  return remove_entry(set, "transforms", slot);
}

bool clear_slot_ref(json::Value& set, std::string_view slot, std::string_view id) {
  if (!set.is_object()) return false;
  bool changed = false;
  if (slot == "headset") {
    auto it = set.find("headset");
    if (it != set.end() && it->is_boolean() && it->get<bool>()) {
      *it = false;
      changed = true;
    }
  } else if (auto v = text_at(set, slot); v && *v == id) {
    set[std::string(slot)] = nullptr;
    if (slot == "headTop") {
      set.erase("headTopColor");
      set.erase("headTopAccent");
    } else if (slot == "neck") {
      set.erase("neckColor");
      set.erase("neckAccent");
    }
    changed = true;
  }
  if (changed) remove_slot_transform(set, slot);
  return changed;
}

bool remove_custom_slot_meta(json::Value& set, std::string_view slot, bool force,
                             std::optional<std::string_view> id,
                             std::optional<std::string_view> hash) {
  if (!set.is_object()) return false;
  auto it = set.find("customSlotMeta");
  if (it == set.end() || !it->is_object() || !it->contains(slot)) return false;
  const auto& e = (*it)[std::string(slot)];
  bool match = force || (id && text_at(e, "id") == std::string(*id)) ||
               (hash && text_at(e, "imageHash") == std::string(*hash));
  if (!match) return false;
  remove_entry(set, "customSlotMeta", slot);
  remove_slot_transform(set, slot);
  return true;
}

bool remove_community_slot_meta(json::Value& set, std::string_view slot, bool force,
                                std::optional<std::string_view> id) {
  if (!set.is_object()) return false;
  auto it = set.find("communitySlotMeta");
  if (it == set.end() || !it->is_object() || !it->contains(slot)) return false;
  const auto& e = (*it)[std::string(slot)];
  if (!(force || (id && text_at(e, "id") == std::string(*id)))) return false;
  remove_entry(set, "communitySlotMeta", slot);
  remove_slot_transform(set, slot);
  return true;
}

bool has_custom_slot_meta(const json::Value& set) {
  return set.is_object() && non_empty_object(set, "customSlotMeta");
}

bool has_any_accessory(const json::Value& set) {
  if (!set.is_object()) return false;
  for (auto slot : COMMUNITY_SLOTS)
    if (auto v = text_at(set, slot); v && !text::trim(*v).empty()) return true;
  auto h = set.find("headset");
  if (h != set.end() && h->is_boolean() && h->get<bool>()) return true;
  return non_empty_object(set, "customSlotMeta") || non_empty_object(set, "communitySlotMeta");
}

std::vector<CustomMetaEntry> custom_slot_meta_entries(const json::Value& set) {
  std::vector<CustomMetaEntry> out;
  if (!set.is_object()) return out;
  auto it = set.find("customSlotMeta");
  if (it == set.end() || !it->is_object()) return out;
  for (const auto& [k, e] : it->items())
    out.push_back({k, text_at(e, "id"), text_at(e, "imageHash"), text_at(e, "sourceSkinId")});
  return out;
}

std::vector<CommunityMetaEntry> community_slot_meta_entries(const json::Value& set) {
  std::vector<CommunityMetaEntry> out;
  if (!set.is_object()) return out;
  auto it = set.find("communitySlotMeta");
  if (it == set.end() || !it->is_object()) return out;
  for (const auto& [k, e] : it->items()) out.push_back({k, text_at(e, "id")});
  return out;
}

std::string community_accessory_id(std::string_view id) {
  std::string t(text::trim(id));
  return t.starts_with("community:") ? t : "community:" + t;
}

std::string builtin_accessory_name(std::string_view id) {
  static constexpr std::pair<std::string_view, std::string_view> NAMES[] = {
      {"witch-hat", "星夜小巫师帽"},
      {"beret", "法式奶油贝雷帽"},
      {"sprout", "幸运小发芽"},
      {"halo", "浮空天使光环"},
      {"straw-hat", "夏日海风草帽"},
      {"fish-clip", "招财小鱼发卡"},
      {"chef-hat", "小主厨高帽"},
      {"bucket-hat", "软萌奶酪渔夫帽"},
      {"pixel-shades", "大佬像素黑超墨镜"},
      {"round-glasses", "学霸金丝圆框眼镜"},
      {"heart-blush", "星光爱心腮红贴"},
      {"red-bowtie", "绅士丝绒蝴蝶领结"},
      {"headset", "Purrlin 霓虹电竞耳机"},
  };
  for (auto [k, v] : NAMES)
    if (k == id) return std::string(v);
  return std::string(id);
}

json::Value normalize_active_accessories(const json::Value& v) {
  if (!v.is_object()) return default_active_accessories();
  json::Value out = json::Value::object();
  for (auto key : {"headTop", "headTopColor", "headTopAccent", "face", "neck", "neckColor",
                   "neckAccent", "headset", "transforms"})
    if (v.contains(key)) out[key] = v[key];

  auto csa = v.find("customSlotAccessories");
  if (csa != v.end() && csa->is_object()) {
    json::Value meta = json::Value::object();
    for (const auto& [k, e] : csa->items()) {
      auto url = text_at(e, "dataUrl");
      if (!url || url->empty()) continue;
      json::Value m = json::Value::object();
      m["id"] = text_at(e, "id").value_or("custom");
      m["slot"] = k;
      m["name"] = text_at(e, "name").value_or("自定义饰品");
      m["imageHash"] = image_hash(*url);
      if (auto src = text_at(e, "sourceSkinId"); src && !text::trim(*src).empty())
        m["sourceSkinId"] = *src;
      meta[k] = std::move(m);
    }
    if (!meta.empty()) out["customSlotMeta"] = std::move(meta);
  } else if (non_empty_object(v, "customSlotMeta")) {
    out["customSlotMeta"] = v["customSlotMeta"];
  }

  if (non_empty_object(v, "communitySlotMeta")) {
    out["communitySlotMeta"] = v["communitySlotMeta"];
  } else if (auto c = v.find("communitySlotAccessories"); c != v.end() && c->is_object()) {
    json::Value meta = json::Value::object();
    for (const auto& [k, e] : c->items()) {
      auto id = text_at(e, "id");
      if (!id || text::trim(*id).empty()) continue;
      json::Value m = json::Value::object();
      m["id"] = community_accessory_id(*id);
      m["slot"] = k;
      m["name"] = text_at(e, "name").value_or("社区饰品");
      std::optional<std::string> mode;
      if (e.contains("spec")) mode = text_at(e["spec"], "mode");
      m["mode"] = mode.value_or("procedural_3d");
      if (auto code = text_at(e, "shortCode"); code && !code->empty()) m["shortCode"] = *code;
      meta[k] = std::move(m);
    }
    if (!meta.empty()) out["communitySlotMeta"] = std::move(meta);
  }
  return out;
}

}  // namespace purrlin::wardrobe
