#include "app/system_observers.h"

#include <atomic>

#include "app/idle_trim.h"
#include "core/clock.h"
#include "core/event_names.h"
#include "input/flags.h"
#include "window/pet_window.h"

namespace purrlin::app {

using platform::SessionEvent;

SessionReaction session_reaction(SessionEvent e) {
  switch (e) {
    case SessionEvent::ScreensSleep:
      return {SleepNotice::ScreensAsleep};
    case SessionEvent::ScreensWake:
      return {SleepNotice::ScreensAwake};
    case SessionEvent::SystemSleep:
      return {SleepNotice::SystemSleeping};
    case SessionEvent::SystemWake:
      return {SleepNotice::SystemAwake, true};
    case SessionEvent::Locked:
      return {SleepNotice::Locked};
    case SessionEvent::Unlocked:
      return {SleepNotice::Unlocked};
    case SessionEvent::SessionInactive:
      return {SleepNotice::SessionInactive};
    case SessionEvent::SessionActive:
      return {SleepNotice::SessionActive, true};
    case SessionEvent::AppActivated:
      return {std::nullopt, true};
    case SessionEvent::WorkspaceChanged:
      return {std::nullopt, false, true};
    case SessionEvent::ScreensChanged:
      break;
  }
  return {};
}

namespace {

std::optional<FrontmostApp> frontmost_of(const App& app) {
  auto f = app.desktop().frontmost_app();
  if (!f) return std::nullopt;
  return FrontmostApp{f->pid, f->id, f->name};
}

void on_workspace_changed(App& app) {
  auto& shell = app.shell();
  const std::string label(window::PET_LABEL);
  auto& w = app.windows;
  SpaceView v{w.pet_visible.load(),
              app.state.input_flags.guards.display_asleep.load(),
              w.pet_always_on_top.load(),
              w.pet_yield_on_fullscreen.load(),
              window::pet_window_cached(w) && shell.has_window(label),
              app.state.paused.load(),
              app.state.dragging.load()};
  on_space_changed(v,
                   SpaceActions{
                       .on_active_space = [&] { return shell.on_active_workspace(label); },
                       .reapply_and_raise =
                           [&] {
                             window::apply_pet_window_behaviour(app.windows, true, false);
                             shell.show_window(label);
                           },
                       .hide = [&] { shell.hide_window(label); },
                       .wall_ms = [] { return clock::unix_time_ms(); },
                   },
                   app.watch.last_space_reshow_ms);
}

}  // namespace

void react_to_session_event(App& app, SessionEvent e) {
  auto r = session_reaction(e);
  if (r.reread_frontmost) app.watch.record_frontmost(frontmost_of(app));
  if (r.sleep) {
    // The input consumer's flag: one value, so a sleeping display also lets go of held keys.
    on_sleep_notice(app.watch.sleep, app.state.input_flags.guards.display_asleep, *r.sleep,
                    SleepEffects{
                        .emit_display_sleep =
                            [&app](bool asleep) {
                              app.shell().emit(window::PET_LABEL, events::DISPLAY_SLEEP,
                                               asleep ? "true" : "false");
                            },
                        .forced_trim = [&app] { app.trimmer.trim(true); },
                    });
  }
  if (r.workspace_changed) on_workspace_changed(app);
}

void install_system_observers(App& app) {
  if (app.watch.installed.exchange(true)) return;
  app.watch.record_frontmost(frontmost_of(app));
  app.desktop().on_session_event([&app](SessionEvent e) { react_to_session_event(app, e); });
}

}  // namespace purrlin::app
