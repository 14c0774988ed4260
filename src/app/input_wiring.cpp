#include "app/input_wiring.h"

#include <memory>
#include <mutex>
#include <thread>

#include "app/activity_commands.h"
#include "app/dispatcher.h"
#include "app/overlay_wiring.h"
#include "app/pause_guard.h"
#include "core/clock.h"
#include "core/event_names.h"
#include "core/log.h"
#include "input/activity_stats.h"
#include "input/consumer.h"
#include "input/desktop_source.h"
#include "input/diagnosis.h"
#include "input/gamepad.h"
#include "input/hid_keyboard.h"
#include "input/page_dispatch.h"
#include "input/queue.h"
#include "input/trackpad.h"
#include "window/pet_window.h"

namespace purrlin::app {

namespace {

constexpr std::string_view SKILL_HOST = "skill-host";

class AppInputHost final : public input::InputHost {
 public:
  AppInputHost(App& app, input::PadContacts* pad)
      : app_(app), pet_page_(app.shell().has_window(window::PET_LABEL)), pad_(pad) {}

  // Without the pet window the consumer falls back to the "nilo-input" event.
  bool call_page(std::string_view global, std::string_view json) override {
    if (!pet_page_) return false;
    auto& shell = app_.shell();
    return shell.post_urgent([&shell, s = input::page_dispatch_script(global, json)] {
      shell.eval(window::PET_LABEL, s);
    });
  }
  void emit(std::string_view label, std::string_view event, std::string_view payload) override {
    app_.shell().emit(label, event, payload);
  }
  bool window_exists(std::string_view label) override { return app_.shell().has_window(label); }
  void overlay_broadcast(std::string_view name, std::string_view data) override {
    auto& b = *app_.overlay.broadcaster;
    if (name == "gamepad")
      b.set_gamepad_active(app_.state.input_flags.devices.gamepad_active.load(), data);
    else
      b.broadcast(name, data);
  }
  void toggle_pause_guard() override { app::toggle_pause_guard(app_); }
  std::optional<bool> button_down(int button) override {
    return input::button_down(*app_.platform.input, button);
  }
  std::pair<int, int> main_display_size() override {
    return app_.platform.input->pointer_space().value_or(InputHost::main_display_size());
  }
  void set_pad(input::PadContacts* pad) { pad_ = pad; }
  std::optional<input::PadPoint> pad_click() override {
    return pad_ ? pad_->click() : std::nullopt;
  }

 private:
  App& app_;
  const bool pet_page_;
  input::PadContacts* pad_;
};

Outcome reply_bool(bool b) {
  return JsonReply{b ? "true" : "false"};
}

// The trackpad reader, before every other input thread: the surfaces' contacts (the consumer asks
// them for click points) and the switch that follows the setting.
void start_trackpad_reader(App& app, const SpawnNamed& spawn, input::InputHost& host) {
  auto& parts = app.input;
  parts.pad =
      std::make_unique<input::PadContacts>(*app.platform.input, [] { return clock::clock_ms(); });
  parts.trackpad_switch = std::make_unique<input::SwitchChannel>();
  app.state.settings.subscribe({"trackpadEnabled"},
                               [channel = parts.trackpad_switch.get()](
                                   const settings::AppSettings&, const settings::AppSettings& now,
                                   settings::Origin) { channel->send(now.trackpadEnabled); });
  bool enabled = app.state.settings.get().trackpadEnabled;
  auto& flags = app.state.input_flags;
  spawn("trackpad",
        [channel = parts.trackpad_switch.get(), pad = parts.pad.get(), enabled, &host, &flags] {
          input::run_trackpad_reader(*channel, *pad, flags.guards, flags.devices, enabled,
                                     input::trackpad_delivery(host, flags.overlay),
                                     input::trackpad_unavailable_event(host));
        });
}

}  // namespace

std::unique_ptr<input::InputHost> make_input_host(App& app, input::PadContacts* pad) {
  return std::make_unique<AppInputHost>(app, pad);
}

void prepare_input(App& app, Dispatcher& dispatcher) {
  auto& stats = app.state.activity;
  stats.load();
  // Counting runs only while a skill asks for it, and none can ask yet.
  stats.set_tracking(false);
  register_activity_commands(dispatcher, stats);
  const auto& devices = app.state.input_flags.devices;
  dispatcher.set_body("trackpad_unavailable", [&devices](const Args&) {
    return reply_bool(devices.trackpad_unavailable.load());
  });
  dispatcher.set_body("get_gamepad_active", [&devices](const Args&) {
    return reply_bool(devices.gamepad_active.load());
  });
  dispatcher.set_body("diagnose_macos_input", [&app](const Args&) {
    try {
      std::thread([&app] { show_input_diagnosis(app); }).detach();
    } catch (const std::system_error&) {
      fatal("failed to spawn thread");
    }
    return reply_null();
  });
  auto& shell = app.shell();
  stats.set_tick_emitter([&shell](const std::string& snapshot) {
    if (shell.has_window(SKILL_HOST)) shell.emit(SKILL_HOST, events::ACTIVITY_TICK, snapshot);
  });
}

void start_input_pipeline(App& app, const SpawnNamed& spawn) {
  // Page calls of the trackpad, the consumer and the gamepad reader.
  auto host = std::make_unique<AppInputHost>(app, nullptr);
  start_trackpad_reader(app, spawn, *host);
  host->set_pad(app.input.pad.get());
  auto& consumer_host = *host;
  app.input.host = std::move(host);

  // The sources hold the queue's sending ends; the consumer ends when the last of them is gone.
  auto queue = input::InputQueue::create();
  auto& flags = app.state.input_flags;
  spawn("input-consumer",
        [queue, &consumer_host, &flags, &hotkeys = app.state.hotkeys, &stats = app.state.activity] {
          input::run_input_consumer(queue, consumer_host, flags, flags.consumer, hotkeys, &stats);
        });

  // Its reader thread is stopped and joined when the source ends.
  app.input.source_sender = queue->sender();
  auto r =
      input::start_keys_and_mouse(*app.platform.input, flags.source, flags.hid, queue->sender());
  app.input.source.set({r.has_value(), r ? "" : r.error()});
  if (!r) {
    log_line("no global keyboard and mouse input: " + r.error());
  } else {
    app.input.keys_and_mouse = std::move(*r);
  }

  auto& input = *app.platform.input;
  spawn("hid-keyboard", [&input, &hid = flags.hid, sender = queue->sender()] {
    input::run_hid_keyboard(input, hid, sender);
  });
  input::start_gamepad_reader(input, consumer_host, flags, flags.devices);
}

void reconnect_input(App& app) {
  auto& p = app.input;
  auto& flags = app.state.input_flags;
  {
    std::lock_guard lock(p.reopen_lock);
    if (p.keys_and_mouse) p.keys_and_mouse->stop();
    p.keys_and_mouse.reset();
    auto r =
        input::start_keys_and_mouse(*app.platform.input, flags.source, flags.hid, p.source_sender);
    p.source.set({r.has_value(), r ? "" : r.error()});
    if (r) {
      p.keys_and_mouse = std::move(*r);
      log_line("keyboard and mouse input reopened");
    } else {
      log_line("no global keyboard and mouse input: " + r.error());
    }
  }
  input::reconnect_input_channels(flags.source, flags.hid);
}

void show_input_diagnosis(App& app) {
  auto source = app.input.source.get();
  auto d = input::read_input_diagnosis(*app.platform.input, app.state.input_flags, source.running,
                                       std::move(source.problem));
  if (auto* tree = app.platform.accessibility.get()) d.accessibility_bus = tree->reachable();
  app.shell().message_dialog(input::DIAGNOSIS_TITLE, input::diagnosis_report(d),
                             input::DIAGNOSIS_BUTTON);
}

}  // namespace purrlin::app
