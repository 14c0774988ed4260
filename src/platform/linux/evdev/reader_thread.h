// The thread of an input source: it polls its descriptors and wake_fd(), which stop() signals
// before it joins.
#pragma once

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace purrlin::platform {

class ReaderThread {
 public:
  ~ReaderThread() { stop(); }
  // False when the wake descriptor cannot be made.
  bool start(std::function<void()> body) {
    std::lock_guard lock(mu_);
    if (thread_.joinable()) return true;
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) return false;
    stop_ = false;
    thread_ = std::thread(std::move(body));
    return true;
  }
  void stop() {
    std::lock_guard lock(mu_);
    if (!thread_.joinable()) return;
    stop_ = true;
    uint64_t one = 1;
    (void)!write(wake_, &one, sizeof one);
    thread_.join();
    close(wake_);
    wake_ = -1;
  }
  bool running() const {
    std::lock_guard lock(mu_);
    return thread_.joinable();
  }
  int wake_fd() const { return wake_; }
  bool stopping() const { return stop_.load(); }

 private:
  mutable std::mutex mu_;
  std::thread thread_;
  int wake_ = -1;
  std::atomic<bool> stop_{false};
};

}  // namespace purrlin::platform
