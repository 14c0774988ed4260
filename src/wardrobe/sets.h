// Accessory sets: the JSON objects of what a cat wears (`activeAccessories`, a skin's
// `accessories`, the values of `skinAccessories`). The native side reads and edits only the keys
// below and keeps every other key as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace purrlin::wardrobe {

inline constexpr std::string_view SLOTS[] = {"headTop", "face", "neck", "headset"};
inline constexpr std::string_view COMMUNITY_SLOTS[] = {"headTop", "face", "neck"};

// All of these do nothing and answer false when `set` is no object.
bool clear_slot_ref(json::Value& set, std::string_view slot, std::string_view id);
// Removes the slot's entry when forced or when its `id` / `imageHash` is the one given.
bool remove_custom_slot_meta(json::Value& set, std::string_view slot, bool force,
                             std::optional<std::string_view> id = std::nullopt,
                             std::optional<std::string_view> hash = std::nullopt);
bool remove_community_slot_meta(json::Value& set, std::string_view slot, bool force,
                                std::optional<std::string_view> id = std::nullopt);
bool remove_slot_transform(json::Value& set, std::string_view slot);
bool has_custom_slot_meta(const json::Value& set);
bool has_any_accessory(const json::Value& set);

struct CustomMetaEntry {
  std::string slot;
  std::optional<std::string> id, imageHash, sourceSkinId;
};
std::vector<CustomMetaEntry> custom_slot_meta_entries(const json::Value& set);
struct CommunityMetaEntry {
  std::string slot;
  std::optional<std::string> id;
};
std::vector<CommunityMetaEntry> community_slot_meta_entries(const json::Value& set);

// A set as the record keeps it: known keys copied; the package-only keys
// (`customSlotAccessories`, `communitySlotAccessories`) turned into their meta entries.
json::Value normalize_active_accessories(const json::Value& v);
// "community:" + the trimmed id, unless it already has it.
std::string community_accessory_id(std::string_view id);
std::string builtin_accessory_name(std::string_view id);

// The text at `key` when it is one.
std::optional<std::string> text_at(const json::Value& o, std::string_view key);

}  // namespace purrlin::wardrobe
