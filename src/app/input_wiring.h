// The native input pipeline inside the app: activity statistics and their commands, the page
// dispatch into the pet window, the queue and its consumer, the desktop's key and mouse source.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/app.h"
#include "core/guarded.h"
#include "input/consumer.h"
#include "input/trackpad.h"

namespace purrlin::app {

class Dispatcher;

// What the input pipeline keeps while the app runs: the host of the page calls, the trackpad's
// contacts and switch, the desktop's key and mouse source and why it does not run. Start-up makes
// one and hands it to the app; the pipeline's threads keep references into it for the whole
// process.
struct InputPipeline {
  std::unique_ptr<input::InputHost> host;
  std::unique_ptr<input::PadContacts> pad;
  std::unique_ptr<input::SwitchChannel> trackpad_switch;
  std::unique_ptr<platform::InputSource> keys_and_mouse;
  // A sending end kept for reopening the key and mouse source, and the lock of that reopening.
  input::InputSender source_sender;
  std::mutex reopen_lock;

  // Whether the key and mouse source runs, and why not; the diagnosis reads it.
  struct SourceState {
    bool running = false;
    std::string problem = "not started";
  };
  Guarded<SourceState> source;
};

// Start-up, before the loop runs: loads the statistics, switches counting as the skills ask,
// installs the activity and input-device commands, the flush on exit and the tick to the skill
// host.
void prepare_input(App& app, Dispatcher& dispatcher);

// The input consumer's view of the app. Page calls go to the pet window when it existed at
// creation; click points come from `pad` when given.
std::unique_ptr<input::InputHost> make_input_host(App& app, input::PadContacts* pad = nullptr);

using SpawnNamed = std::function<void(std::string name, std::function<void()> body)>;

// Setup, once the pet window exists, in this order: the trackpad reader, the queue and the
// consumer thread, the platform's key and mouse source, the keyboard device channel and the
// gamepad reader; what they keep goes into the app's InputPipeline.
void start_input_pipeline(App& app, const SpawnNamed& spawn);

// Reopens the desktop's key and mouse source (a new X connection with XInput2) and asks the
// keyboard device channel and the gamepad reader to reopen their /dev/input devices. Blocks while
// the old source's thread ends: call it off the main thread.
void reconnect_input(App& app);

// Shows the input diagnosis in a dialog; blocks until it is closed: call it off the main thread.
void show_input_diagnosis(App& app);

}  // namespace purrlin::app
