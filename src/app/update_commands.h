// The updater's page commands, its periodic thread and the tray's check.
#pragma once

#include "app/app.h"
#include "app/dispatcher.h"

namespace purrlin::app {

// Registers get_cached_update_info, check_for_update and install_update and starts the periodic
// check. `first_run` is start-up's finding that this is a first run (or one whose signal never got
// through).
void register_update_commands(App& app, Dispatcher& dispatcher, bool first_run);

// The tray's "check for updates": shows the pet, tells "checking", then the outcome.
void run_tray_update_check(App& app);

}  // namespace purrlin::app
