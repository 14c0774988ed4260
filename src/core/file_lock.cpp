#include "core/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace purrlin::files {

std::expected<FileLock, std::string> FileLock::take(std::mutex& mutex,
                                                    const std::filesystem::path& lock_path) {
  FileLock lock;
  lock.guard_ = std::unique_lock(mutex);
  std::error_code ec;
  std::filesystem::create_directories(lock_path.parent_path(), ec);
  if (ec) return std::unexpected(ec.message());
  lock.fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock.fd_ < 0) return std::unexpected(std::string(std::strerror(errno)));
  while (::flock(lock.fd_, LOCK_EX) != 0) {
    if (errno != EINTR) return std::unexpected(std::string(std::strerror(errno)));
  }
  return lock;
}

FileLock::FileLock(FileLock&& o) noexcept
    : guard_(std::move(o.guard_)), fd_(std::exchange(o.fd_, -1)) {}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the flock
}

}  // namespace purrlin::files
