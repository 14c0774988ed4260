// Skin packages placed in the data directory's "dropin-packs" folder, imported once at start.
#pragma once

#include "settings/settings.h"
#include "wardrobe/state.h"

namespace purrlin::wardrobe {

// Imports every "*.json" regular file of the folder (sorted by name; symlinks and subfolders are
// not followed) and renames it "<name>.imported". A pack whose import fails is renamed
// "<name>.failed" so it is not tried at every start; when that name is taken (by a folder, or an
// earlier refused pack) another is picked ("<name>.failed-2", ...): a refused pack is never
// deleted. An activating pack changes `settings`; answers whether it did (the caller saves them
// once).
bool import_dropin_packs(WardrobeState& w, settings::AppSettings& s);

}  // namespace purrlin::wardrobe
