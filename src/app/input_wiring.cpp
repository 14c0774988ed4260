#include "app/input_wiring.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "app/activity_commands.h"
#include "app/pause_guard.h"
#include "app/services.h"
#include "core/json.h"
#include "core/log.h"
#include "input/activity_stats.h"
#include "input/consumer.h"
#include "input/page_dispatch.h"
#include "input/queue.h"
#include "input/x11_source.h"
#include "window/pet_window.h"

namespace purrlin::app {

namespace {

constexpr std::string_view SKILL_HOST = "skill-host";
constexpr std::string_view TRACE_EVENT = "purrlin-input-trace";


// End-to-end runs and the latency bench only: every page call of the pipeline is reported back
// with the page's clock, and counting runs as if a skill asked for it.
bool input_trace_on() {
  const char* v = std::getenv("PURRLIN_INPUT_TRACE");
  return v && *v && std::string_view(v) != "0";
}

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
  std::optional<bool> button_down(int button) override { return input::x11_button_down(button); }
  std::pair<int, int> main_display_size() override {
    return input::x11_screen_size().value_or(InputHost::main_display_size());
  }

 private:
  App& app_;
};

void install_pet_page_evaluator(App& app, bool trace) {
  auto& shell = app.shell();
  if (!shell.has_window(window::PET_LABEL)) return;  // the consumer falls back to "nilo-input"
  if (trace) {
    shell.listen(TRACE_EVENT, [](std::string_view payload) {
      log_line("trace: input " + std::string(payload));
    });
  }
  input::set_pet_page_evaluator([&shell, trace](std::string_view script) {
    std::string s = trace ? traced_page_script(script) : std::string(script);
    return shell.post([&shell, s = std::move(s)] { shell.eval(window::PET_LABEL, s); });
  });
}

}  // namespace

std::string traced_page_script(std::string_view script) {
  std::string quoted;
  json::append_quoted(quoted, script);
  const double posted =
      std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  std::string s = "(()=>{const at=Date.now(),posted=";
  s += json::format_f64(posted) + ";";
  s += "const seen=typeof window.__niloDispatchInput==='function';";
  s.append(script).append(";if(seen)window.__purrlinIpc.invoke('plugin:event|emit',{event:'");
  s.append(TRACE_EVENT).append("',payload:{at,posted,call:").append(quoted).append("}});})()");
  return s;
}

void prepare_input(App& app, Dispatcher& dispatcher) {
  input::load_activity_stats();
  input::set_activity_tracking(services().skills_need_daily_stats() || input_trace_on());
  register_activity_commands(dispatcher);
  services().flush_activity_stats = input::flush_activity_stats;
  auto& shell = app.shell();
  input::set_activity_tick_emitter([&shell](const std::string& snapshot) {
    if (shell.has_window(SKILL_HOST)) shell.emit(SKILL_HOST, "nilo-activity-tick", snapshot);
  });
}

void start_input_pipeline(App& app, const SpawnNamed& spawn) {
  install_pet_page_evaluator(app, input_trace_on());

  auto queue = input::InputQueue::create();
  input::publish_input_sender(queue->sender());
  // Lives as long as the consumer thread, which runs for the whole process.
  auto* host = new AppInputHost(app);
  spawn("input-consumer", [queue, host] { input::run_input_consumer(queue, *host); });

  if (app.platform.name == "linux") {
    if (auto r = input::start_x11_input(); !r) {
      log_line("no global keyboard and mouse input: " + r.error());
    } else {
      // The reader thread must be joined before the module's globals go, or exit aborts.
      std::atexit(input::stop_x11_input);
    }
  }
}

}  // namespace purrlin::app
