#include "app/setup.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <thread>

#include "agent/dispatch.h"
#include "agent/plugin_package.h"
#include "agent/stale_hooks.h"
#include "app/app_tray.h"
#include "app/cursor_loop.h"
#include "app/foreground_watch.h"
#include "app/idle_trim_thread.h"
#include "app/input_wiring.h"
#include "app/instance.h"
#include "app/overlay_wiring.h"
#include "app/pause_guard.h"
#include "app/privacy_watch.h"
#include "app/run_events.h"
#include "app/settings_effects.h"
#include "app/settings_watcher.h"
#include "app/system_observers.h"
#include "assets/app_version.h"
#include "core/event_names.h"
#include "core/files.h"
#include "core/log.h"
#include "core/tasks.h"
#include "input/demo_input.h"
#include "mcp/http_server.h"
#include "settings/hotkey.h"
#include "settings/store.h"
#include "window/handover_stage.h"
#include "window/pet_placement.h"
#include "window/pet_window.h"

namespace purrlin::app {

namespace {

void prepare_pet_window(App& app, const settings::AppSettings& s) {
  auto& shell = app.shell();
  const std::string label(window::PET_LABEL);
  shell.set_min_size(label, {60, 60});
  auto [w, h] = window::size_for_scale(s.keyboardLayout, s.scale);
  shell.set_window_size(label, {double(w), double(h)});
  auto& win = app.windows;
  window::set_pet_keyboard_on_click(win, false);
  window::cache_pet_window(win);
  window::watch_pet_window(win);
  window::watch_stage_scale(win, app.stage);

  // The overlay and the live window hide the pet only once they run (start_overlay).
  win.pet_visible = true;
  win.pet_always_on_top = s.alwaysOnTop;
  win.pet_yield_on_fullscreen = s.yieldOnFullscreen;

  window::apply_pet_window_behaviour(win, s.alwaysOnTop, s.yieldOnFullscreen);
  window::StartPlacement p;
  p.display_id = s.displayId;
  if (s.macOriginX && s.macOriginY) p.saved_origin = platform::Point{*s.macOriginX, *s.macOriginY};
  if (s.x && s.y) p.saved_xy = std::pair{*s.x, *s.y};
  p.bring_to_front = win.pet_visible;
  p.size = platform::Size{double(w), double(h)};
  if (auto r = window::initial_pet_placement(win, p)) window::store_placement(win, *r);
  app.desktop().on_session_event([&win](platform::SessionEvent e) {
    if (e == platform::SessionEvent::ScreensChanged) window::apply_saved_origin_on_main(win);
  });
}

// Starts a background thread with its name; a thread that cannot start ends the process.
template <class F>
void spawn_named(std::string name, F&& body) {
  try {
    std::thread([name = std::move(name), body = std::forward<F>(body)]() mutable {
      set_thread_name(name);
      body();
    }).detach();
  } catch (const std::system_error&) {
    fatal("failed to spawn thread");
  }
}

// The trim thread is a nicety: a failure to start it is not worth ending the app for.
void start_idle_trim(App& app) {
  try {
    std::thread([&app] {
      set_thread_name("nilo-webview-trim");
      run_idle_trim(app);
    }).detach();
  } catch (const std::system_error&) {
  }
}

void apply_hotkeys(settings::Hotkeys& hotkeys, const settings::AppSettings& s) {
  hotkeys.set_expressions(s.expressionHotkeys);
  hotkeys.set_pause(s.pauseHotkey);
}

void start_settings_watcher(App& app) {
  spawn_named("settings-watch", [&app] {
    SettingsWatcher watcher(
        files::app_data_dir(), app.state.settings,
        WatchHooks{[&app] { wake_pet_task(app); },
                   [&app](std::optional<FileStamp> stamp) { emit_cats_file_changed(app, stamp); }});
    watcher.run(app.state.quit_requested);
  });
}

// The script plays once the pet page says it has started (a page reload says it again: the
// script still plays once).
void start_demo_input(App& app) {
  auto ready = std::make_shared<std::promise<void>>();
  auto said = std::make_shared<std::atomic<bool>>(false);
  app.shell().listen(events::PET_READY, [ready, said](std::string_view) {
    if (!said->exchange(true)) ready->set_value();
  });
  spawn_named("demo-input", [&app, page_ready = ready->get_future()] {
    input::run_demo_input(
        [&app](std::string_view event, std::string_view payload) {
          app.shell().emit("", event, payload);
        },
        [&page_ready] {
          page_ready.wait();
          log_line("demo input: the pet page is ready, the script plays");
        });
  });
}

void start_mcp_listener(App& app, uint16_t port) {
  mcp::ServerContext ctx;
  // The flag lives in AppState for the whole run; the context only borrows it.
  ctx.mcp_enabled = std::shared_ptr<std::atomic<bool>>(&app.state.mcp_enabled, [](auto*) {});
  // Tool calls change the settings through the app's store; a cat change is announced at once.
  ctx.settings = &app.state.settings;
  ctx.cats_changed = [&app] { emit_cats_changed(app); };
  auto& shell = app.shell();
  ctx.sink = agent::dispatching_sink(agent::AgentEventOutlets{
      [&shell](std::string_view name, std::string_view payload) { shell.emit("", name, payload); },
      [b = app.overlay.broadcaster](std::string_view name, std::string_view payload) {
        b->broadcast(name, payload);
      }});
  spawn_named("mcp-listener", [port, ctx = std::move(ctx)]() mutable {
    mcp::run_mcp_http_listener(port, std::move(ctx));
  });
}

}  // namespace

std::expected<void, std::string> setup_app(App& app, const StartOptions& opts) {
  auto s = app.state.settings.get();
  spawn_named("privacy-guard", [&app] { run_privacy_watch(app); });
  spawn_named("foreground-app", [&app] { run_foreground_watch(app); });
  if (app.shell().has_window(window::PET_LABEL)) {
    prepare_pet_window(app, s);
    start_idle_trim(app);
    install_system_observers(app);
    spawn_named("cursor-loop", [&app] { run_cursor_loop(app); });
  }
  if (auto r = build_tray_icon(app, s.language); !r) return r;

  apply_hotkeys(app.state.hotkeys, s);
  start_input_pipeline(app, [](std::string name, std::function<void()> body) {
    spawn_named(std::move(name), std::move(body));
  });
  start_settings_watcher(app);
  if (s.mcpEnabled)
    (void)agent::write_harness_plugin_package(files::app_data_dir(), s.mcpPort, APP_VERSION);
  start_mcp_listener(app, s.mcpPort);
  spawn_named("hook-cleanup", [] { agent::cleanup_stale_agent_hooks(); });
  start_overlay(app);
  if (opts.demo) start_demo_input(app);
  return {};
}

}  // namespace purrlin::app
