// The native input pipeline inside the app: activity statistics and their commands, the page
// dispatch into the pet window, the queue and its consumer, the desktop's key and mouse source.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/app.h"
#include "input/consumer.h"

namespace purrlin::app {

class Dispatcher;

// Start-up, before the loop runs: loads the statistics, switches counting as the skills ask,
// installs the activity commands, the flush on exit and the tick to the skill host.
void prepare_input(App& app, Dispatcher& dispatcher);

// The input consumer's view of the app. Page calls go to the pet window when it existed at
// creation.
std::unique_ptr<input::InputHost> make_input_host(App& app);

using SpawnNamed = std::function<void(std::string name, std::function<void()> body)>;

// Setup, once the pet window exists: the page dispatch, the queue, the consumer thread, then the
// platform's key and mouse source.
void start_input_pipeline(App& app, const SpawnNamed& spawn);

}  // namespace purrlin::app
