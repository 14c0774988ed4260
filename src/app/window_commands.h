// The page commands of the pet window's placement, its popups and the tail picker.
#pragma once

#include "app/app.h"
#include "app/dispatcher.h"

namespace purrlin::app {

void register_window_commands(App& app, Dispatcher& dispatcher);

}  // namespace purrlin::app
