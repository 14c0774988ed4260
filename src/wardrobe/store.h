// The one owner of the running app's wardrobe record: every read and change holds its lock, and
// a change saves "wardrobe.json" before the lock is given back.
#pragma once

#include "core/guarded.h"
#include "wardrobe/state.h"

namespace purrlin::wardrobe {

using Store = Guarded<WardrobeState>;

}  // namespace purrlin::wardrobe
