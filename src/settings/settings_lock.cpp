#include "settings/settings_lock.h"

#include <mutex>

namespace purrlin::settings {

namespace {
std::mutex settings_file_mutex;
}  // namespace

std::expected<files::FileLock, std::string> take_settings_file_lock() {
  auto path = settings_path();
  path += ".lock";
  return files::FileLock::take(settings_file_mutex, path);
}

std::expected<AppSettings, std::string> modify_settings(
    const std::function<std::expected<Change, std::string>(AppSettings&)>& change) {
  auto lock = take_settings_file_lock();
  if (!lock) return std::unexpected("Failed to save settings: " + lock.error());
  AppSettings s = load_settings();
  auto decided = change(s);
  if (!decided) return std::unexpected(decided.error());
  if (*decided == Change::Write) {
    if (auto written = write_settings_file(s); !written)
      return std::unexpected("Failed to save settings: " + written.error());
  }
  return s;
}

}  // namespace purrlin::settings
