#include "app/input_wiring.h"

#include <memory>

#include "app/activity_commands.h"
#include "app/pause_guard.h"
#include "app/services.h"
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
  explicit AppInputHost(App& app) : app_(app) {}

  bool call_page(std::string_view global, std::string_view json) override {
    return input::call_webview_dispatch(global, json);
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
};

void install_pet_page_evaluator(App& app) {
  auto& shell = app.shell();
  if (!shell.has_window(window::PET_LABEL)) return;  // the consumer falls back to "nilo-input"
  input::set_pet_page_evaluator([&shell](std::string_view script) {
    return shell.post([&shell, s = std::string(script)] { shell.eval(window::PET_LABEL, s); });
  });
}

}  // namespace

void prepare_input(App& app, Dispatcher& dispatcher) {
  input::load_activity_stats();
  input::set_activity_tracking(services().skills_need_daily_stats());
  register_activity_commands(dispatcher);
  services().flush_activity_stats = input::flush_activity_stats;
  auto& shell = app.shell();
  input::set_activity_tick_emitter([&shell](const std::string& snapshot) {
    if (shell.has_window(SKILL_HOST)) shell.emit(SKILL_HOST, "nilo-activity-tick", snapshot);
  });
}

void start_input_pipeline(App& app, const SpawnNamed& spawn) {
  install_pet_page_evaluator(app);

  auto queue = input::InputQueue::create();
  input::publish_input_sender(queue->sender());
  // Lives as long as the consumer thread, which runs for the whole process.
  auto* host = new AppInputHost(app);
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
