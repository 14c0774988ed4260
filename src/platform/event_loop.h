// The shell's event loop: the main thread, posts to it from any thread, and the loop's run.
#pragma once

#include <functional>

namespace purrlin::platform {

enum class RunEvent { Ready, ExitRequested, Exit, Reopen };

class EventLoop {
 public:
  virtual ~EventLoop() = default;

  virtual bool is_main_thread() const = 0;
  // Queues `job` to run on the main thread in posting order; false when the loop is gone.
  virtual bool post(std::function<void()> job) = 0;
  // The same for a job that must not wait behind drawing and other queued work (the pages' input
  // calls): it runs before them, in posting order among its own kind.
  virtual bool post_urgent(std::function<void()> job) { return post(std::move(job)); }
  // Runs the loop on the calling thread, which becomes the main thread. `on_ready` runs once the
  // loop is ready (before any posted job); run events go to `on_event`. Returns the exit code.
  virtual int run(std::function<void()> on_ready, std::function<void(RunEvent)> on_event) = 0;
  // Asks the loop to end with `code` (ExitRequested, then Exit are delivered first). Any thread.
  virtual void exit(int code) = 0;
};

}  // namespace purrlin::platform
