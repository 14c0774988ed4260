// One app per user: the start-up options that bear on it, the lock file, and the hand-over of a
// second instance to the running one through the wake file.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace purrlin::app {

inline constexpr std::string_view LOCK_FILE = "purrlin.lock";
inline constexpr std::string_view WAKE_FILE = "purrlin.wake";

struct StartOptions {
  bool unlock = false;
  // The id given with --wait-pid when it parsed; the last occurrence decides.
  std::optional<int32_t> wait_pid;
  bool demo = false;
};

// `args` is the whole argument list, the program path at index 0 included.
StartOptions parse_start_options(const std::vector<std::string>& args);

// An unsigned 32-bit decimal with an optional leading "+", valid only when it is also a
// non-negative signed 32-bit id.
std::optional<int32_t> parse_wait_pid(std::string_view text);

// Whether --wait-pid asks to wait for `pid`: not 0, not this process.
bool should_wait_for(int32_t pid);

// Probes the process every 100 ms until it is gone or `limit` has passed, then waits 200 ms more.
void wait_for_process_exit(int32_t pid,
                           std::chrono::milliseconds limit = std::chrono::milliseconds(15000));

struct LockAttempts {
  int count;
  std::chrono::milliseconds delay;
};
// 6 tries 60 ms apart; after a valid --wait-pid the old instance may still be letting go, so 80
// tries 100 ms apart.
LockAttempts lock_attempts(const StartOptions& opts);

enum class LockOutcome { Taken, Busy, Unavailable };

// The exclusive lock on "<dir>/purrlin.lock" that makes this process the one app of its user.
class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock() { release(); }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Tries the lock; once Taken, this object holds it until release() or its end.
  LockOutcome take(const std::filesystem::path& dir, LockAttempts attempts);
  // Closes the held descriptor, if any, so a new instance can take the lock at once. Any thread.
  void release();
  bool held() const;

 private:
  mutable std::mutex mutex_;
  int fd_ = -1;
};

// Writes this process's id into the wake file (errors ignored).
void write_wake_file(const std::filesystem::path& dir);

// Notices a new wake file: the first poll remembers what is there; a later poll that finds the file
// with another modification time deletes it and answers true. A missing file leaves the memory as
// it was, so a file written again with the very same time goes unnoticed.
class WakeFileWatch {
 public:
  explicit WakeFileWatch(std::filesystem::path path);
  bool poll();

 private:
  std::filesystem::path path_;
  std::optional<std::filesystem::file_time_type> stamp_;
};

}  // namespace purrlin::app
