// An exclusive lock shared by this process's threads and by other processes: a mutex plus an
// flock on a lock file beside the data it guards.
#pragma once

#include <expected>
#include <filesystem>
#include <mutex>
#include <string>

namespace purrlin::files {

class FileLock {
 public:
  // Takes `mutex`, then an exclusive flock on `lock_path` (created, with its directory, when
  // missing). Released on destruction.
  static std::expected<FileLock, std::string> take(std::mutex& mutex,
                                                   const std::filesystem::path& lock_path);
  FileLock(FileLock&& o) noexcept;
  FileLock& operator=(FileLock&&) = delete;
  ~FileLock();

 private:
  FileLock() = default;
  std::unique_lock<std::mutex> guard_;
  int fd_ = -1;
};

}  // namespace purrlin::files
