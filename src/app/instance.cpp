#include "app/instance.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <thread>

#include "core/files.h"

namespace purrlin::app {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::optional<int32_t> parse_wait_pid(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint32_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc{} || p != text.data() + text.size()) return std::nullopt;
  if (v > uint32_t{INT32_MAX}) return std::nullopt;
  return static_cast<int32_t>(v);
}

StartOptions parse_start_options(const std::vector<std::string>& args) {
  StartOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--unlock") o.unlock = true;
    if (args[i] == "--demo") o.demo = true;
    if (i >= 1 && args[i] == "--wait-pid" && i + 1 < args.size()) {
      o.wait_pid = parse_wait_pid(args[i + 1]);
    }
  }
  return o;
}

bool should_wait_for(int32_t pid) {
  return pid > 0 && pid != getpid();
}

void wait_for_process_exit(int32_t pid, std::chrono::milliseconds limit) {
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    // Only "no such process" ends the wait; a permission error means it still runs.
    if (kill(pid, 0) != 0 && errno == ESRCH) break;
    if (std::chrono::steady_clock::now() - start >= limit) break;
    std::this_thread::sleep_for(100ms);
  }
  std::this_thread::sleep_for(200ms);
}

LockAttempts lock_attempts(const StartOptions& opts) {
  if (opts.wait_pid) return {80, 100ms};
  return {6, 60ms};
}

LockOutcome InstanceLock::take(const fs::path& dir, LockAttempts attempts) {
  auto path = dir / LOCK_FILE;
  for (int i = 0; i < attempts.count; ++i) {
    auto opened = files::open_lock_file(path);
    if (!opened) return LockOutcome::Unavailable;
    int fd = *opened;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      std::lock_guard lock(mutex_);
      if (fd_ >= 0) close(fd_);
      fd_ = fd;
      return LockOutcome::Taken;
    }
    close(fd);
    if (i + 1 < attempts.count) std::this_thread::sleep_for(attempts.delay);
  }
  return LockOutcome::Busy;
}

void InstanceLock::release() {
  std::lock_guard lock(mutex_);
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool InstanceLock::held() const {
  std::lock_guard lock(mutex_);
  return fd_ >= 0;
}

void write_wake_file(const fs::path& dir) {
  static std::atomic<uint64_t> counter{0};
  (void)files::atomic_write(dir / WAKE_FILE, std::to_string(getpid()),
                            {.counter = &counter, .keep_backup = false, .sync = false});
}

WakeFileWatch::WakeFileWatch(fs::path path) : path_(std::move(path)) {
  std::error_code ec;
  auto t = fs::last_write_time(path_, ec);
  if (!ec) stamp_ = t;
}

bool WakeFileWatch::poll() {
  std::error_code ec;
  auto t = fs::last_write_time(path_, ec);
  if (ec) return false;
  if (stamp_ && *stamp_ == t) return false;
  fs::remove(path_, ec);
  stamp_ = t;
  return true;
}

}  // namespace purrlin::app
