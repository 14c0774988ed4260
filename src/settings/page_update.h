// The body of update_settings: a page sends a whole record, and the store takes it in.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "settings/store.h"

namespace purrlin::settings {

// Writes or removes the entry that starts the app at login.
using AutostartWriter = std::function<std::expected<void, std::string>(bool enable)>;

// Normalises the page's record and stores it, keeping what belongs to the pet window (display,
// origin, and the position unless the pet is resized while no display is pinned) and what the
// page may not change (the elevated autostart mode; autostart itself when its entry cannot be
// written). When `changed` names the keys the page changed, only those are taken from `incoming`,
// so a page whose copy is a moment old does not undo another writer's change. Answers the stored
// record as it stands once the subscribers have run.
AppSettings update_from_page(Store& store, const AppSettings& incoming,
                             const std::vector<std::string>* changed,
                             const AutostartWriter& write_autostart);

}  // namespace purrlin::settings
