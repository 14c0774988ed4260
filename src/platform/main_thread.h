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

inline constexpr std::chrono::milliseconds MAIN_THREAD_WAIT{500};

// Runs `job` now when on the main thread, else posts it without waiting (a failed post is dropped).
inline void run_on_main(EventLoop& shell, std::function<void()> job) {
  if (shell.is_main_thread()) {
    job();
  } else {
    shell.post(std::move(job));
  }
}

// Runs `job` on the main thread and returns its result; from another thread waits at most `wait`
// on a one-slot channel. A failed post or a time-out gives nothing; a late result is dropped.
template <class T>
std::optional<T> run_on_main_and_wait(EventLoop& shell, std::function<T()> job,
                                      std::chrono::milliseconds wait = MAIN_THREAD_WAIT) {
  if (shell.is_main_thread()) return job();
  struct Slot {
    std::mutex m;
    std::condition_variable cv;
    std::optional<T> value;
  };
  auto slot = std::make_shared<Slot>();
  bool posted = shell.post([slot, job = std::move(job)] {
    T v = job();
    std::lock_guard lock(slot->m);
    slot->value = std::move(v);
    slot->cv.notify_one();
  });
  if (!posted) return std::nullopt;
  std::unique_lock lock(slot->m);
  slot->cv.wait_for(lock, wait, [&] { return slot->value.has_value(); });
  return std::move(slot->value);
}

}  // namespace purrlin::platform
