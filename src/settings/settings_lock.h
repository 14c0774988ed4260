// The settings file lock: held across every read-modify-write of "settings.json", so that two
// writers (tool calls on several connections, the app and a `--mcp` process) never lose each
// other's change.
#pragma once

#include <expected>
#include <functional>
#include <string>

#include "core/file_lock.h"
#include "settings/settings.h"

namespace purrlin::settings {

std::expected<files::FileLock, std::string> take_settings_file_lock();

// What a change decided: write the record, or leave the file as it is.
enum class Change { Write, Keep };

// Under the lock: loads the settings, lets `change` edit them, and writes them when it says so.
// A refusal of `change` is passed on and nothing is written; a lock or write failure is
// "Failed to save settings: <reason>". Returns the record as it now stands.
std::expected<AppSettings, std::string> modify_settings(
    const std::function<std::expected<Change, std::string>(AppSettings&)>& change);

}  // namespace purrlin::settings
