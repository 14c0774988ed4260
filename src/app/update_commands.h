// The updater's page commands, its periodic thread and the tray's check.
#pragma once

#include <atomic>
#include <filesystem>

#include "app/app.h"
#include "app/dispatcher.h"
#include "updater/check.h"

namespace purrlin::app {

// The updater's first-run marker, its last check and the checker: start-up builds them and the app
// holds them for the commands, the periodic thread and the tray.
struct UpdateServices {
  explicit UpdateServices(const std::filesystem::path& data_dir);
  updater::FirstRun first_run;
  updater::UpdateCache cache;
  updater::Checker checker;
  std::atomic<bool> installing{false};
};

// Registers get_cached_update_info, check_for_update and install_update and starts the periodic
// check. `first_run` is start-up's finding that this is a first run (or one whose signal never got
// through).
void register_update_commands(App& app, Dispatcher& dispatcher, bool first_run);

// The tray's "check for updates": shows the pet, tells "checking", then the outcome.
void run_tray_update_check(App& app);

}  // namespace purrlin::app
