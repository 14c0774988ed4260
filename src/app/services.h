// What the shell calls in subsystems that are wired in as they land. Each starts as a no-op (or as
// the shell's own means); the owning subsystem sets its entry once during start-up, before the
// event loop runs.
#pragma once

#include <functional>

#include "core/json.h"
#include "settings/autostart.h"
#include "settings/settings.h"

namespace purrlin::app {

struct App;
class Dispatcher;

struct Services {
  // Loads the stores kept in memory (statistics, skills' needs, wardrobe with its tidying, drop-in
  // packs), changing the start-up settings where a pack asks to.
  std::function<void(settings::AppSettings&, json::Value& wardrobe)> load_stored_state =
      [](settings::AppSettings&, json::Value&) {};
  // Registers the app's start with the session; false when that failed.
  std::function<bool(bool on)> set_autostart = [](bool on) {
    return settings::set_autostart_plist(on).has_value();
  };
  // Whether an enabled skill asks for the daily input statistics; they are counted only then.
  std::function<bool()> skills_need_daily_stats = [] { return false; };
  // Writes the day's input statistics; `force` ignores the write throttle.
  std::function<void(bool force)> flush_activity_stats = [](bool) {};
  // Stops the overlay server (safe to call when it is not running).
  std::function<void()> stop_obs_server = [] {};
  // Turns the pause guard on or off, with all its effects; unset, only the flag changes and the
  // pet is shown when leaving the pause.
  std::function<void(App&, bool on)> set_pause_guard;
  // Registers the command bodies of subsystems that own commands.
  std::function<void(App&, Dispatcher&)> register_commands = [](App&, Dispatcher&) {};
};

Services& services();

}  // namespace purrlin::app
