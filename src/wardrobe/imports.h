// Skin packages and accessory packages taken into the wardrobe. An import is all or nothing:
// when a later write fails, the cat record, the files and the record it changed before are put
// back as they were.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "wardrobe/state.h"

namespace purrlin::wardrobe {

// Limits on what one import may bring: a package (its JSON text), one data URL inside a skin's
// assets or an accessory spec, and one accessory image or sticker.
inline constexpr size_t PACKAGE_MAX_BYTES = 24u << 20;
inline constexpr size_t DATA_URL_MAX_BYTES = 8u << 20;
inline constexpr size_t ACCESSORY_IMAGE_MAX_BYTES = 2u << 20;
inline constexpr size_t ACCESSORY_PACKAGE_MAX_BYTES = 8u << 20;

inline constexpr std::string_view PACKAGE_KIND = "purrlin_skin_package";

// Whether a share code names one skin of the community site; defaults and the codes made up for
// code-less packages do not, so they never make one import replace another skin.
bool is_real_share_code(std::string_view code);
// The skin id of a package: "<wished id>-<mode>" or "plaza-<code>-<mode>", at most 36
// characters with the mode suffix kept.
std::string imported_skin_id(std::string_view wished, std::string_view code, std::string_view mode);

// Imports a skin package into `w` (held locked by the caller) and saves it; the imported record.
std::expected<ImportedSkin, std::string> import_skin_export_code(WardrobeState& w,
                                                                 const json::Value& payload);
// {"skin": .., "wardrobe": ..}
std::string import_skin_result_json(const ImportedSkin& skin, const WardrobeState& w);

// The accessory records a skin package brings (built-in ids, custom images, community pieces).
void add_package_accessories(WardrobeState& w, const json::Value& raw_set,
                             const std::string& skin_id, const std::string& mode, uint64_t now);

// import_wardrobe_accessory: validates, records, optionally equips, writes the accessory's
// definition file, saves.
std::expected<ImportedAccessory, std::string> import_wardrobe_accessory(
    WardrobeState& w, const json::Value& payload, bool equip, std::string_view cat_breed,
    std::string_view render_mode);
// {"accessory": .., "wardrobe": ..}
std::string import_accessory_result_json(const ImportedAccessory& a, const WardrobeState& w);

}  // namespace purrlin::wardrobe
