#include "app/idle_trim_thread.h"

#include <thread>

#include "app/idle_trim.h"
#include "app/run_events.h"
#include "core/clock.h"

namespace purrlin::app {

TrimHooks app_trim_hooks(platform::Shell& shell) {
  return TrimHooks{
      .wall_ms = [] { return clock::unix_time_ms(); },
      .on_main_thread = [&shell] { return shell.is_main_thread(); },
      .purge_web_caches = [&shell](bool deep) { shell.trim_memory(deep); },
      .release_heap = {},
  };
}

void run_idle_trim(App& app) {
  auto& st = app.state;
  auto& w = app.windows;
  trim_idle_memory_thread(IdleTrimSource{
      .quit = [&st] { return st.quit_requested.load(); },
      .view =
          [&st, &w](std::chrono::steady_clock::duration since_last) {
            return IdleView{
                w.menu.open || w.menu.window_shown || w.wardrobe.open || w.wardrobe.window_shown,
                st.dragging.load(),
                input::input_within_ms(st.input_flags.consumer, IDLE_TRIM_INPUT_QUIET_MS),
                since_last};
          },
      .sleep = [](std::chrono::steady_clock::duration d) { std::this_thread::sleep_for(d); },
      .trim = [&app](bool force) { app.trimmer.trim(force); },
  });
}

}  // namespace purrlin::app
