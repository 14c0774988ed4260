#include "app/run_events.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/instance.h"
#include "app/services.h"
#include "window/pet_window.h"

namespace purrlin::app {

std::atomic<bool> quit_requested{false};

Services& services() {
  static Services s;
  return s;
}

namespace {
constexpr std::string_view LIVE_LABEL = "live";
}

void on_run_event(App& app, platform::RunEvent event) {
  switch (event) {
    case platform::RunEvent::ExitRequested:
    case platform::RunEvent::Exit:
      services().flush_activity_stats(true);
      break;
    case platform::RunEvent::Reopen:
      wake_pet(app);
      break;
    case platform::RunEvent::Ready:
      break;
  }
}

void prepare_app_exit(App* app) {
  quit_requested = true;
  services().stop_obs_server();
  if (app && app->shell().has_window(LIVE_LABEL)) app->shell().destroy_window(LIVE_LABEL);
  release_instance_lock();
}

void exit_app(App& app, int code) {
  if (!app.shell().post([&app, code] { app.shell().exit(code); })) std::_Exit(code);
}

void quit_on_main_thread(App& app) {
  prepare_app_exit(&app);
  if (app.shell().has_window(LIVE_LABEL)) app.shell().destroy_window(LIVE_LABEL);
  exit_app(app, 0);
}

void quit_app(App& app) {
  services().flush_activity_stats(true);
  app.shell().post([&app] { quit_on_main_thread(app); });
}

void quit_app_thread(App& app) {
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  exit_app(app, 0);
}

void wake_pet(App& app) {
  if (app.state.paused) {
    if (auto& f = services().set_pause_guard) {
      f(app, false);
      return;
    }
    app.state.paused = false;
  }
  window::set_pet_visibility(app, true);
}

void wake_pet_task(App& app) {
  app.shell().post([&app] { wake_pet(app); });
}

}  // namespace purrlin::app
