// Applying and deleting skins and accessories, and remembering what each cat wears.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "wardrobe/state.h"

namespace purrlin::wardrobe {

// Remembers the worn set for the cat (when `persist`) and copies placement and colours back into
// the library records.
void sync_active_accessories(WardrobeState& w, std::string_view cat, std::string_view render_mode,
                             bool persist);

std::expected<void, std::string> set_active_wardrobe_accessories(
    WardrobeState& w, const json::Value& accessories, std::optional<std::string> asset_skin_id,
    bool persist, std::string_view cat_breed, std::string_view render_mode);

// Removes the library record with this id from everything that wears it, with its files, and
// saves. Nothing happens (and nothing is saved) for an unknown id.
std::expected<void, std::string> delete_wardrobe_accessory(WardrobeState& w, std::string_view id);

// The wardrobe's part of deleting a skin or custom cat (the id normalised): records, files, the
// custom cat, then the save; with `reselect_black` the set of the black cat is put on.
std::expected<void, std::string> delete_wardrobe_skin(WardrobeState& w, const std::string& id,
                                                      bool reselect_black,
                                                      std::string_view render_mode);

// Drops one slot's custom image from a skin's asset file (or the file, when nothing is left).
void remove_custom_slot_image(std::string_view skin_id, std::string_view slot);

}  // namespace purrlin::wardrobe
