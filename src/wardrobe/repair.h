// Keeping the record true to what is really imported: the repair at start, the pruning of
// references to accessories that are gone, and the set a cat puts on when it is selected.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wardrobe/state.h"

namespace purrlin::wardrobe {

// Reads "wardrobe.json" and repairs it; never fails. A missing file gives the defaults and writes
// nothing. A file that does not read (not UTF-8, too large, not a wardrobe), and still does not
// once it settles, is set aside (so the next save cannot lose it) and the defaults are used; one
// field the repair stands in for (the site's address, the asset owner, the remembered sets) keeps
// its default and the rest is kept. A pending import that a crash interrupted is rolled back first.
WardrobeState normalize_wardrobe_at_startup();
// The repair steps on a record already read (address, active set, dimensions, duplicates,
// pruning); answers the ids of skins whose own set lost something.
std::vector<std::string> repair_wardrobe_state(WardrobeState& s);

// Removes references to accessories that are no longer imported; the ids of the imported skins
// whose own set changed.
std::vector<std::string> prune_wardrobe_accessory_refs(WardrobeState& s);

std::optional<std::string> derive_asset_owner(const std::vector<ImportedAccessory>& accessories,
                                              std::optional<std::string_view> mode,
                                              const json::Value& set);

// Puts on the set that belongs to the selected cat; the render mode that cat forces, if any.
std::optional<std::string> normalize_render_mode(WardrobeState& s, std::string_view cat_breed,
                                                 std::string_view render_mode);

}  // namespace purrlin::wardrobe
