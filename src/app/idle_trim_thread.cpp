#include "app/idle_trim_thread.h"

#include <thread>

#include "app/idle_trim.h"
#include "app/run_events.h"
#include "core/clock.h"

namespace purrlin::app {

void install_app_memory_trimmer(App& app) {
  auto& shell = app.shell();
  install_memory_trimmer(TrimHooks{
      .wall_ms = [] { return clock::unix_time_ms(); },
      .on_main_thread = [&shell] { return shell.is_main_thread(); },
      .purge_web_caches = [&shell](bool deep) { shell.trim_memory(deep); },
      .release_heap = {},
  });
}

void run_idle_trim(App& app) {
  auto& st = app.state;
  trim_idle_memory_thread(IdleTrimSource{
      .quit = [] { return quit_requested.load(); },
      .view =
          [&st](std::chrono::steady_clock::duration since_last) {
            return IdleView{st.menu_open || st.menu_window_shown || st.wardrobe_open ||
                                st.wardrobe_window_shown,
                            st.dragging.load(), clock::input_within_ms(IDLE_TRIM_INPUT_QUIET_MS),
                            since_last};
          },
      .sleep = [](std::chrono::steady_clock::duration d) { std::this_thread::sleep_for(d); },
  });
}

}  // namespace purrlin::app
