// The task runtime: a few threads for short tasks and a blocking pool for work that may wait on
// files, the network or the main thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace purrlin {

class WorkerPool {
 public:
  // Starts threads lazily, up to `max_threads`, each named `name`.
  WorkerPool(std::string name, size_t max_threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void post(std::function<void()> job);
  // Waits until every posted job has finished (tests and shutdown).
  void drain();

 private:
  void run();
  std::string name_;
  size_t max_threads_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::condition_variable idle_cv_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  size_t idle_ = 0;
  size_t running_ = 0;
  bool stopping_ = false;
};

class TaskRuntime {
 public:
  TaskRuntime();
  // A short task on the runtime's own threads.
  void spawn(std::function<void()> job) { tasks_.post(std::move(job)); }
  // Work that may block, on the blocking pool.
  void spawn_blocking(std::function<void()> job) { blocking_.post(std::move(job)); }
  void drain() {
    tasks_.drain();
    blocking_.drain();
  }

 private:
  WorkerPool tasks_;
  WorkerPool blocking_;
};

// Names the calling thread (at most 15 bytes are kept).
void set_thread_name(const std::string& name);

}  // namespace purrlin
