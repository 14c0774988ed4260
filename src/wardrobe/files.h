// The wardrobe's side files under the data directory: one skin-asset file per imported skin
// ("wardrobe-skins"), one spec file per community accessory ("wardrobe-accessories") and one small
// file per thumbnail ("wardrobe-thumbs"). Every file is written whole under a temporary name of its
// own and renamed into place.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace purrlin::wardrobe {

inline constexpr size_t THUMB_MAX_BYTES = 262144;
inline constexpr size_t THUMB_KEYS_MAX = 128;

std::filesystem::path skins_dir();
std::filesystem::path accessories_dir();
std::filesystem::path thumbs_dir();

std::filesystem::path skin_assets_path(std::string_view id);
std::filesystem::path accessory_spec_path(std::string_view id);

std::expected<void, std::string> write_skin_assets(std::string_view id, const json::Value& v);
std::expected<void, std::string> write_accessory_spec(std::string_view id, const json::Value& v);
void delete_skin_assets(std::string_view id);
void delete_accessory_spec(std::string_view id);

// The file's JSON; {} (assets) or null (spec) when it is missing or no JSON.
json::Value load_skin_assets(std::string_view id);
json::Value load_wardrobe_accessory_spec(std::string_view id);
// The whole file's bytes, or nothing when it is missing: for putting a file back as it was.
std::optional<std::string> read_side_file(const std::filesystem::path& path);
void restore_side_file(const std::filesystem::path& path, const std::optional<std::string>& bytes);

// Lower-case ASCII letters, digits, "_" and "-" of the key, at most 96; empty is invalid.
std::string sanitize_thumb_key(std::string_view key);
std::optional<std::filesystem::path> thumb_path(std::string_view key);
// Checks, in this order: the data URL's type, its size, the key.
std::expected<void, std::string> save_wardrobe_thumb_file(std::string_view key,
                                                          std::string_view data_url);
// The stored data URLs of the first 128 keys, under the keys as given.
json::Value get_wardrobe_thumbs(const std::vector<std::string>& keys);
void delete_thumbs_with_prefix(std::string_view prefix);

}  // namespace purrlin::wardrobe
