#include "mcp/settings_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace purrlin::mcp {

namespace {
std::mutex settings_mutex;
}  // namespace

std::expected<SettingsFileLock, std::string> SettingsFileLock::take() {
  SettingsFileLock lock;
  lock.guard_ = std::unique_lock(settings_mutex);
  auto path = settings::settings_path();
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return std::unexpected(ec.message());
  path += ".lock";
  lock.fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock.fd_ < 0) return std::unexpected(std::string(std::strerror(errno)));
  while (::flock(lock.fd_, LOCK_EX) != 0) {
    if (errno != EINTR) return std::unexpected(std::string(std::strerror(errno)));
  }
  return lock;
}

SettingsFileLock::SettingsFileLock(SettingsFileLock&& o) noexcept
    : guard_(std::move(o.guard_)), fd_(std::exchange(o.fd_, -1)) {}

SettingsFileLock::~SettingsFileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the flock
}

std::expected<settings::AppSettings, std::string> modify_settings(
    const std::function<std::expected<Change, std::string>(settings::AppSettings&)>& change) {
  auto lock = SettingsFileLock::take();
  if (!lock) return std::unexpected("Failed to save settings: " + lock.error());
  settings::AppSettings s = settings::load_settings();
  auto decided = change(s);
  if (!decided) return std::unexpected(decided.error());
  if (*decided == Change::Write) {
    if (auto written = settings::write_settings_file(s); !written)
      return std::unexpected("Failed to save settings: " + written.error());
  }
  return s;
}

}  // namespace purrlin::mcp
