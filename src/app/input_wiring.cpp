#include "app/input_wiring.h"

#include <memory>

#include "app/activity_commands.h"
#include "app/pause_guard.h"
#include "core/event_names.h"
#include "core/log.h"
#include "input/activity_stats.h"
#include "input/consumer.h"
#include "input/desktop_source.h"
#include "input/page_dispatch.h"
#include "input/queue.h"
#include "window/pet_window.h"

namespace purrlin::app {

namespace {

constexpr std::string_view SKILL_HOST = "skill-host";

class AppInputHost final : public input::InputHost {
 public:
  explicit AppInputHost(App& app)
      : app_(app), pet_page_(app.shell().has_window(window::PET_LABEL)) {}

  // Without the pet window the consumer falls back to the "nilo-input" event.
  bool call_page(std::string_view global, std::string_view json) override {
    if (!pet_page_) return false;
    auto& shell = app_.shell();
    return shell.post([&shell, s = input::page_dispatch_script(global, json)] {
      shell.eval(window::PET_LABEL, s);
    });
  }
  void emit(std::string_view label, std::string_view event, std::string_view payload) override {
    app_.shell().emit(label, event, payload);
  }
  bool window_exists(std::string_view label) override { return app_.shell().has_window(label); }
  void toggle_pause_guard() override { app::toggle_pause_guard(app_); }
  std::optional<bool> button_down(int button) override {
    return input::button_down(*app_.platform.input, button);
  }
  std::pair<int, int> main_display_size() override {
    return app_.platform.input->pointer_space().value_or(InputHost::main_display_size());
  }

 private:
  App& app_;
  const bool pet_page_;
};

}  // namespace

std::unique_ptr<input::InputHost> make_input_host(App& app) {
  return std::make_unique<AppInputHost>(app);
}

void prepare_input(App& app, Dispatcher& dispatcher) {
  input::load_activity_stats();
  // Counting runs only while a skill asks for it, and none can ask yet.
  input::set_activity_tracking(false);
  register_activity_commands(dispatcher);
  auto& shell = app.shell();
  input::set_activity_tick_emitter([&shell](const std::string& snapshot) {
    if (shell.has_window(SKILL_HOST)) shell.emit(SKILL_HOST, events::ACTIVITY_TICK, snapshot);
  });
}

void start_input_pipeline(App& app, const SpawnNamed& spawn) {
  auto queue = input::InputQueue::create();
  input::publish_input_sender(queue->sender());
  // Lives as long as the consumer thread, which runs for the whole process.
  auto* host = make_input_host(app).release();
  spawn("input-consumer", [queue, host] { input::run_input_consumer(queue, *host); });

  // Kept to the end of the process; its reader thread is stopped and joined at exit.
  static std::unique_ptr<platform::InputSource> keys_and_mouse;
  if (auto r = input::start_keys_and_mouse(*app.platform.input); !r) {
    log_line("no global keyboard and mouse input: " + r.error());
  } else {
    keys_and_mouse = std::move(*r);
  }
}

}  // namespace purrlin::app
