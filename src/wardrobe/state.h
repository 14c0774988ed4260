// The wardrobe's record: imported skins and accessories, what the cat wears now and what each cat
// wore last, and the community site's address. Its JSON form ("wardrobe.json", the "nilo-wardrobe"
// payload, the get_wardrobe_state answer) is the same everywhere.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cats/cat_skin.h"
#include "core/json.h"

namespace purrlin::wardrobe {

// The product site's skins page, where share codes come from.
inline constexpr std::string_view DEFAULT_PLAZA_BASE_URL = "https://purrlin.app/skins";

struct ImportedSkin {
  std::string id;
  std::string shortCode;
  std::string name;
  std::string author;
  std::string description;
  std::optional<std::string> characterKind;
  std::vector<std::string> dimensions{"3d", "2d"};
  std::string preferredMode = "3d";
  cats::CatSkinConfig skin;
  json::Value accessories;  // an accessory set
  bool hasCustomParts2D = false;
  bool hasCustomParts3D = false;
  bool hasSprite2D = false;
  bool hasProcedural3D = false;
  bool hasGlb3D = false;
  bool pinnedFirst = false;
  uint64_t importedAt = 0;

  bool has_assets_flag() const {
    return hasCustomParts2D || hasCustomParts3D || hasSprite2D || hasProcedural3D || hasGlb3D;
  }
};

struct ImportedAccessory {
  std::string id;
  std::optional<std::string> sourceSkinId;
  std::optional<std::string> dimension;
  std::string slot;
  std::string accessoryId;
  std::string name;
  std::optional<std::string> shortCode;
  std::optional<std::string> communityMode;
  bool hasCommunitySpec = false;
  std::optional<std::string> color;
  std::optional<std::string> accent;
  json::Value transform;  // null or any value
  bool hasCustomImage = false;
  std::optional<std::string> imageHash;
  uint64_t importedAt = 0;
};

struct WardrobeState {
  std::string plazaBaseUrl{DEFAULT_PLAZA_BASE_URL};
  json::Value activeAccessories;  // any value when read; repaired to a set at start
  std::optional<std::string> activeAssetSkinId;
  std::map<std::string, json::Value> skinAccessories;
  std::map<std::string, std::string> skinAssetOwners;
  std::vector<ImportedSkin> importedSkins;
  std::vector<ImportedAccessory> importedAccessories;
};

// {"face":null,"headTop":null,"headset":false,"neck":null}
json::Value default_active_accessories();
WardrobeState default_wardrobe_state();
std::string default_plaza_base_url();

// The data directory joined with "wardrobe.json".
std::filesystem::path wardrobe_state_path();

// Reads the JSON text (object or array-of-fields form). Unknown keys are skipped; a key given
// twice (a flag and its lower-case-d twin count as one key), a missing required field or a value
// of the wrong type anywhere fails the whole text.
std::expected<WardrobeState, std::string> read_wardrobe_state(std::string_view text);

// Records in field order, accessory sets and other generic objects with sorted keys.
json::Ordered wardrobe_to_ordered(const WardrobeState& s);
json::Ordered imported_skin_to_ordered(const ImportedSkin& s);
json::Ordered imported_accessory_to_ordered(const ImportedAccessory& a);
std::string wardrobe_json_compact(const WardrobeState& s);

// Writes "wardrobe.json" whole (pretty JSON, temporary sibling and rename): a reader, or a
// process killed in the middle, sees the old file or the new one.
std::expected<void, std::string> save_wardrobe_state(const WardrobeState& s);

// "2d" when `dimension` is exactly "2d", else "3d".
std::string accessory_dimension(const ImportedAccessory& a);
// The mode an imported skin is drawn in when nothing else decides.
std::string imported_skin_mode(const ImportedSkin& s);
// "<kind>:<dimension>:<slot>:<third>"; two records with one key are the same accessory.
std::string accessory_identity_key(const ImportedAccessory& a);
bool insert_accessory_identity_key(std::set<std::string>& keys, const ImportedAccessory& a);
// 64-bit FNV-1a as 16 lower-case hex digits.
std::string image_hash(std::string_view bytes);

// Seconds since 1970 (0 before it).
uint64_t unix_now();
// The larger of `now` and `old` + 1 (saturating).
uint64_t bumped(uint64_t old, uint64_t now);

}  // namespace purrlin::wardrobe
