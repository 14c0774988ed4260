// The native input pipeline inside the app: activity statistics and their commands, the page
// dispatch into the pet window, the queue and its consumer, the X11 source.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/app.h"

namespace purrlin::app {

class Dispatcher;

// Start-up, before the loop runs: loads the statistics, switches counting as the skills ask,
// installs the activity commands, the flush on exit and the tick to the skill host.
void prepare_input(App& app, Dispatcher& dispatcher);

using SpawnNamed = std::function<void(std::string name, std::function<void()> body)>;

// Setup, once the pet window exists: the page dispatch, the queue, the consumer thread, then the
// X11 source (desktop only) and.
void start_input_pipeline(App& app, const SpawnNamed& spawn);

// The script that runs `script` in the pet page and, when the page has its input entry, reports
// the call as "purrlin-input-trace" with the page's clock at the call and the app's clock at
// posting (both Unix ms).
std::string traced_page_script(std::string_view script);

}  // namespace purrlin::app
