// Starting the app at login: the per-user entry that the session reads, written when `autostart`
// is on and removed when it is off.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "settings/store.h"

namespace purrlin::settings {

inline constexpr std::string_view LAUNCH_AGENT_LABEL = "com.purrlin.pet";

// The launch-agent property list that runs `exe` at login (fourteen lines).
std::string launch_agent_plist(std::string_view exe);
// The XDG autostart desktop entry that runs `exe` at login.
std::string xdg_autostart_entry(std::string_view exe);

// Where this desktop's session looks for the entry, from HOME and XDG_CONFIG_HOME.
std::expected<std::filesystem::path, std::string> autostart_entry_path();

// Writes or removes the entry. Turning it off succeeds whenever HOME is readable.
std::expected<void, std::string> set_autostart_plist(bool enable);

// The command set_autostart_mode: changes the entry and the stored setting together, one change at
// a time. Always announces the stored record, changed or not.
std::expected<AppSettings, std::string> apply_autostart_mode(Store& store, bool autostart);

}  // namespace purrlin::settings
