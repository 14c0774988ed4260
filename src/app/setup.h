// The setup step: runs once on the main thread when the loop is ready and the pet window exists.
#pragma once

#include <expected>
#include <string>

#include "app/app.h"

namespace purrlin::app {

std::expected<void, std::string> setup_app(App& app);

// Polls the wake file every 400 ms and wakes the pet when a second instance handed over; ends when
// the app quits.
void start_wake_watch(App& app);

}  // namespace purrlin::app
