#include "app/foreground_watch.h"

#include <thread>

#include "core/clock.h"
#include "core/event_names.h"
#include "input/flags.h"
#include "window/foreground.h"

namespace purrlin::app {

namespace {

constexpr auto ROUND = std::chrono::milliseconds(400);

}  // namespace

void run_foreground_watch(App& app) {
  auto* input = app.platform.input.get();
  window::ForegroundClassifier classifier(
      [input] { return input && input->digitizer_present().value_or(false); });
  auto& f = app.state.input_flags;
  bool first = true;
  while (!app.state.quit_requested.load()) {
    if (!first) std::this_thread::sleep_for(ROUND);
    first = false;
    window::RoundInputs in;
    // While the displays sleep nothing is in front that the pet could yield to.
    in.paused = f.guards.display_asleep.load();
    if (!in.paused) {
      if (auto front = app.desktop().frontmost_app())
        in.front = window::FrontApp{front->pid, front->id, front->name};
    }
    in.now_ms = clock::clock_ms();
    in.pen_ms = f.source.last_pen_ms.load();
    in.mouse_move_ms = f.source.last_mouse_ms.load();
    auto out = classifier.round(in);
    f.foreground.game_active = classifier.game();
    f.foreground.gpu_economy = classifier.gpu_heavy();
    f.foreground.tablet_active = classifier.tablet();
    if (out.game_event)
      app.shell().emit("", events::GAME_ACTIVE, window::game_active_json(*out.game_event));
    if (out.tablet_event)
      app.shell().emit("", events::TABLET_ACTIVE, window::tablet_active_json(*out.tablet_event));
  }
}

}  // namespace purrlin::app
