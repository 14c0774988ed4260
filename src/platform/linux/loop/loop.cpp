// The event loop: GTK's main loop, jobs posted to it from any thread, and its end.
#include <gtk/gtk.h>

#include "platform/linux/linux_shell.h"

namespace purrlin::platform::gtk {

namespace {

struct Job {
  std::function<void()> fn;
};

gboolean run_job(gpointer p) {
  static_cast<Job*>(p)->fn();
  return G_SOURCE_REMOVE;
}
void free_job(gpointer p) {
  delete static_cast<Job*>(p);
}

}  // namespace

void log(std::string_view msg) {
  std::string line = "[purrlin] " + std::string(msg) + "\n";
  fwrite(line.data(), 1, line.size(), stderr);
}

bool LinuxShell::is_main_thread() const {
  return std::this_thread::get_id() == main_;
}

bool LinuxShell::post(std::function<void()> job) {
  if (ended_) return false;
  g_idle_add_full(G_PRIORITY_DEFAULT, run_job, new Job{std::move(job)}, free_job);
  return true;
}

// Above the default priority of X events, posted jobs and the web view's messages, so a key goes
// to the page ahead of them.
bool LinuxShell::post_urgent(std::function<void()> job) {
  if (ended_) return false;
  g_idle_add_full(G_PRIORITY_HIGH, run_job, new Job{std::move(job)}, free_job);
  return true;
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
  if (on_event) {
    on_event(RunEvent::ExitRequested);
    on_event(RunEvent::Exit);
  }
  ended_ = true;
  return exit_code_;
}

void LinuxShell::exit(int code) {
  if (exiting_.exchange(true)) return;
  exit_code_ = code;
  post([] { gtk_main_quit(); });
}

}  // namespace purrlin::platform::gtk
