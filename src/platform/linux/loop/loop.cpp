// The event loop: GTK's main loop, jobs posted to it from any thread, and its end.
#include <gtk/gtk.h>

#include "platform/linux/linux_shell.h"

namespace purrlin::platform::gtk {

namespace {}  // namespace

struct PostedJobs::Job {
  PostedJobs* owner;
  std::function<void()> fn;
  guint source = 0;
};

bool PostedJobs::post(int priority, std::function<void()> fn) {
  std::lock_guard lock(m_);
  if (closed_) return false;
  auto* job = new Job{this, std::move(fn)};
  // The main thread cannot run it before it is listed: run() takes the same lock first.
  job->source = g_idle_add_full(priority, run, job, destroy);
  pending_.insert(job);
  return true;
}

void PostedJobs::close() {
  std::set<Job*> dropped;
  {
    std::lock_guard lock(m_);
    closed_ = true;
    dropped.swap(pending_);
  }
  // Outside the lock: a job's captures may post again when destroyed.
  for (Job* job : dropped) g_source_remove(job->source);
}

gboolean PostedJobs::run(gpointer p) {
  auto* job = static_cast<Job*>(p);
  {
    std::lock_guard lock(job->owner->m_);
    job->owner->pending_.erase(job);
  }
  job->fn();
  return G_SOURCE_REMOVE;
}

void PostedJobs::destroy(gpointer p) {
  delete static_cast<Job*>(p);
}

void log(std::string_view msg) {
  std::string line = "[purrlin] " + std::string(msg) + "\n";
  fwrite(line.data(), 1, line.size(), stderr);
}

bool LinuxShell::is_main_thread() const {
  return std::this_thread::get_id() == main_;
}

bool LinuxShell::post(std::function<void()> job) {
  return jobs_.post(G_PRIORITY_DEFAULT, std::move(job));
}

// Above the default priority of X events, posted jobs and the web view's messages, so a key goes
// to the page ahead of them.
bool LinuxShell::post_urgent(std::function<void()> job) {
  return jobs_.post(G_PRIORITY_HIGH, std::move(job));
}

void LinuxShell::on_main(std::function<void()> f) {
  if (is_main_thread())
    f();
  else
    post(std::move(f));
}

int LinuxShell::run(std::function<void()> on_ready, std::function<void(RunEvent)> on_event) {
  main_ = std::this_thread::get_id();
  on_event_ = on_event;
  post([on_ready, on_event] {
    if (on_ready) on_ready();
    if (on_event) on_event(RunEvent::Ready);
  });
  gtk_main();
  // Nothing runs the queue any more: its jobs go now, so threads waiting on them are let go
  // before the exit work joins them.
  jobs_.close();
  if (on_event) {
    on_event(RunEvent::ExitRequested);
    on_event(RunEvent::Exit);
  }
  return exit_code_;
}

void LinuxShell::exit(int code) {
  if (exiting_.exchange(true)) return;
  exit_code_ = code;
  post([] { gtk_main_quit(); });
}

}  // namespace purrlin::platform::gtk
