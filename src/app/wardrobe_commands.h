// The wardrobe's page commands, and the wardrobe following the selected cat and render mode.
#pragma once

#include "app/app.h"
#include "app/dispatcher.h"

namespace purrlin::app {

void register_wardrobe_commands(App& app, Dispatcher& dispatcher);

// When another change (a page's update_settings, a reload, an MCP tool) selects another cat or
// mode, the cat puts on its own set and "nilo-wardrobe" goes out before "nilo-settings".
// Subscribed before the settings event so the two leave in that order.
void follow_wardrobe(App& app);

}  // namespace purrlin::app
