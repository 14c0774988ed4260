// The settings lock: held across every read-modify-write of "settings.json", so that two writers
// (tool calls on several connections, the app and a `--mcp` process) never lose each other's
// change.
#pragma once

#include <expected>
#include <functional>
#include <mutex>
#include <string>

#include "settings/settings.h"

namespace purrlin::mcp {

// A mutex for this process's threads and an flock on "settings.json.lock" beside the file for
// other processes; released on destruction.
class SettingsFileLock {
 public:
  static std::expected<SettingsFileLock, std::string> take();
  SettingsFileLock(SettingsFileLock&& o) noexcept;
  SettingsFileLock& operator=(SettingsFileLock&&) = delete;
  ~SettingsFileLock();

 private:
  SettingsFileLock() = default;
  std::unique_lock<std::mutex> guard_;
  int fd_ = -1;
};

// What a change decided: write the record, or leave the file as it is.
enum class Change { Write, Keep };

// Under the lock: loads the settings, lets `change` edit them, and writes them when it says so.
// A refusal of `change` is passed on and nothing is written; a lock or write failure is
// "Failed to save settings: <reason>". Returns the record as it now stands.
std::expected<settings::AppSettings, std::string> modify_settings(
    const std::function<std::expected<Change, std::string>(settings::AppSettings&)>& change);

}  // namespace purrlin::mcp
