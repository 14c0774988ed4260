#include "core/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "core/files.h"

namespace purrlin::files {

std::expected<FileLock, std::string> FileLock::take(std::mutex& mutex,
                                                    const std::filesystem::path& lock_path) {
  FileLock lock;
  lock.guard_ = std::unique_lock(mutex);
  std::error_code ec;
  std::filesystem::create_directories(lock_path.parent_path(), ec);
  if (ec) return std::unexpected(ec.message());
  auto fd = open_lock_file(lock_path);
  if (!fd) return std::unexpected(fd.error());
  lock.fd_ = *fd;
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
