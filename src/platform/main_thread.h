// Work that must run on the main thread, from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/event_loop.h"

namespace purrlin::platform {

// A busy machine can keep the main thread (drawing on a software GL) for well over a second: an
// answer that comes late is better than a command that fails. A loop that ends releases its
// waiters at once (see below), so the bound only matters for a main thread that is stuck.
inline constexpr std::chrono::milliseconds MAIN_THREAD_WAIT{5000};

// Runs `job` now when on the main thread, else posts it without waiting (a failed post is dropped).
inline void run_on_main(EventLoop& shell, std::function<void()> job) {
  if (shell.is_main_thread()) {
    job();
  } else {
    shell.post(std::move(job));
  }
}

// Runs `job` on the main thread and returns its result; from another thread waits at most `wait`
// on a one-slot channel. A failed post, a job the loop drops unrun (it ended) or a time-out gives
// nothing; a late result is dropped.
template <class T>
std::optional<T> run_on_main_and_wait(EventLoop& shell, std::function<T()> job,
                                      std::chrono::milliseconds wait = MAIN_THREAD_WAIT) {
  if (shell.is_main_thread()) return job();
  struct Slot {
    std::mutex m;
    std::condition_variable cv;
    std::optional<T> value;
    bool settled = false;  // answered, or dropped unrun
    void settle(std::optional<T> v) {
      std::lock_guard lock(m);
      if (settled) return;
      value = std::move(v);
      settled = true;
      cv.notify_one();
    }
  };
  // Settles the slot empty once the last copy of the job is destroyed, run or not: a loop that
  // ends and drops its queue so releases the waiter at once.
  struct DropNotice {
    std::shared_ptr<Slot> slot;
    explicit DropNotice(std::shared_ptr<Slot> s) : slot(std::move(s)) {}
    DropNotice(const DropNotice&) = delete;
    DropNotice& operator=(const DropNotice&) = delete;
    ~DropNotice() { slot->settle(std::nullopt); }
  };
  auto slot = std::make_shared<Slot>();
  auto notice = std::make_shared<DropNotice>(slot);
  bool posted = shell.post(
      [notice = std::move(notice), job = std::move(job)] { notice->slot->settle(job()); });
  if (!posted) return std::nullopt;
  std::unique_lock lock(slot->m);
  slot->cv.wait_for(lock, wait, [&] { return slot->settled; });
  return std::move(slot->value);
}

}  // namespace purrlin::platform
