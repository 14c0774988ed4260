#include "app/setup.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "app/instance.h"
#include "app/run_events.h"
#include "core/files.h"
#include "window/pet_window.h"

namespace purrlin::app {

namespace {

void prepare_pet_window(App& app, const settings::AppSettings& s) {
  auto& shell = app.shell();
  const std::string label(window::PET_LABEL);
  shell.set_min_size(label, {60, 60});
  auto [w, h] = window::size_for_scale(s.keyboardLayout, s.scale);
  shell.set_window_size(label, {double(w), double(h)});
  shell.set_focusable(label, false);
  window::cache_pet_window(label);

  window::PET_VISIBLE =
      !((s.obsEnabled && s.obsHidePet) || (s.liveCaptureEnabled && s.liveHidePet));
  window::PET_ALWAYS_ON_TOP = s.alwaysOnTop;
  window::PET_YIELD_ON_FULLSCREEN = s.yieldOnFullscreen;

  window::apply_pet_window_behaviour(app, s.alwaysOnTop, s.yieldOnFullscreen);
  auto pos = window::start_position(app.desktop().screens(), s.x, s.y, w, h);
  shell.set_window_position(label, pos);
  int32_t x = static_cast<int32_t>(std::lround(pos.x));
  int32_t y = static_cast<int32_t>(std::lround(pos.y));
  app.state.settings.with([&](settings::AppSettings& cur) {
    if (cur.x == x && cur.y == y) return;
    cur.x = x;
    cur.y = y;
    settings::save_settings(cur);
  });
}

}  // namespace

void start_wake_watch(App& app) {
  std::thread([&app] {
    WakeFileWatch watch(files::app_data_dir() / WAKE_FILE);
    while (!quit_requested) {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      if (watch.poll()) wake_pet_task(app);
    }
  }).detach();
}

std::expected<void, std::string> setup_app(App& app) {
  auto s = app.state.settings.get();
  if (app.shell().has_window(window::PET_LABEL)) prepare_pet_window(app, s);
  start_wake_watch(app);
  if ((s.obsEnabled && s.obsHidePet) || (s.liveCaptureEnabled && s.liveHidePet)) {
    window::set_pet_visibility(app, false);
  }
  return {};
}

}  // namespace purrlin::app
