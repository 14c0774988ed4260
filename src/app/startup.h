// Start-up of the app: single instance, stored state, the application object, the event loop.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace purrlin::app {

inline constexpr std::string_view FIRST_RUN_MARKER = ".first-run-pending";

// Set when this is the first run or an earlier first run is still pending; the update check reads
// and clears it.
extern std::atomic<bool> first_run_pending;

// Marks the first run (no settings file yet) with "1" in the marker file; answers whether this or
// an earlier first run is pending.
bool mark_first_run(const std::filesystem::path& dir, bool settings_exist);

using PlatformFactory = std::function<platform::Loaded()>;

// Runs the app until it quits; returns at once with 0 when another instance runs. `make_platform`
// is called only once this instance holds the lock, so a handing-over instance never loads the
// desktop.
int run(const std::vector<std::string>& args, const PlatformFactory& make_platform);

}  // namespace purrlin::app
