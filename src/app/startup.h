// Start-up of the app: single instance, stored state, the application object, the event loop.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace purrlin::app {

inline constexpr std::string_view FIRST_RUN_MARKER = ".first-run-pending";

// Marks the first run (no settings file yet) with "1" in the marker file; answers whether this or
// an earlier first run is pending.
bool mark_first_run(const std::filesystem::path& dir, bool settings_exist);

// What the log says when the desktop could not be used: the reason, and the overlay page only when
// an overlay server listens on `overlay_port`.
std::string headless_notice(std::string_view reason, std::optional<uint16_t> overlay_port);

using PlatformFactory = std::function<platform::Loaded()>;

// Runs the app until it quits; returns at once with 0 when another instance runs. `make_platform`
// is called only once this instance holds the lock, so a handing-over instance never loads the
// desktop.
int run(const std::vector<std::string>& args, const PlatformFactory& make_platform);

}  // namespace purrlin::app
