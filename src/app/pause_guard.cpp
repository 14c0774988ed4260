#include "app/pause_guard.h"

#include "app/tray.h"
#include "core/event_names.h"
#include "input/flags.h"
#include "window/handover_stage.h"
#include "window/pet_window.h"

namespace purrlin::app {

bool set_pause_guard(App& app, bool on) {
  app.state.paused.exchange(on);
  auto& flags = app.state.input_flags;
  flags.guards.pause_guard.exchange(on);
  if (on) {
    // No modifier may stay held while input is cut off.
    flags.consumer.alt_down = false;
    flags.consumer.ctrl_down = false;
    // A hidden pet plays no film: its widened stage is given back (and the film ends).
    window::abort_handover_stage(app.windows, app.stage);
  }
  auto language =
      app.state.settings.read([](const settings::AppSettings& s) { return s.language; });
  bool show = !window::overlay_hides_pet(app.windows);
  app.shell().set_tray_tooltip(TRAY_ID, tray_tooltip_text(language, on));
  window::set_pet_visibility(app.windows, on ? false : show);
  app.shell().emit("", events::PAUSE_GUARD, on ? "true" : "false");
  return on;
}

bool toggle_pause_guard(App& app) {
  return set_pause_guard(app, !app.state.paused.load());
}

bool is_pet_window_visible(App& app) {
  auto& shell = app.shell();
  if (!shell.has_window(window::PET_LABEL)) return true;
  return shell.is_window_visible(window::PET_LABEL);
}

}  // namespace purrlin::app
