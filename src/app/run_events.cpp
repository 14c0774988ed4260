#include "app/run_events.h"

#include <cstdlib>

#include "app/instance.h"
#include "app/overlay_wiring.h"
#include "app/pause_guard.h"
#include "input/activity_stats.h"
#include "window/pet_window.h"

namespace purrlin::app {

namespace {
constexpr std::string_view LIVE_LABEL = "live";
}

void on_run_event(App& app, platform::RunEvent event) {
  switch (event) {
    case platform::RunEvent::ExitRequested:
    case platform::RunEvent::Exit:
      app.state.activity.flush(true);
      break;
    case platform::RunEvent::Reopen:
      wake_pet(app);
      break;
    case platform::RunEvent::Ready:
      break;
  }
}

void prepare_app_exit(App& app) {
  app.state.quit_requested = true;
  stop_overlay(app);
  if (app.shell().has_window(LIVE_LABEL)) app.shell().destroy_window(LIVE_LABEL);
  app.instance_lock.release();
}

void exit_app(App& app, int code) {
  if (!app.shell().post([&app, code] { app.shell().exit(code); })) std::_Exit(code);
}

void quit_on_main_thread(App& app) {
  prepare_app_exit(app);
  exit_app(app, 0);
}

void quit_app(App& app) {
  app.state.activity.flush(true);
  app.shell().post([&app] { quit_on_main_thread(app); });
}

void wake_pet(App& app) {
  if (app.state.paused) {
    set_pause_guard(app, false);
    return;
  }
  window::set_pet_visibility(app.windows, true);
}

void wake_pet_task(App& app) {
  app.shell().post([&app] { wake_pet(app); });
}

}  // namespace purrlin::app
