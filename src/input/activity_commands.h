// The six activity commands' bodies for the page command dispatcher.
#pragma once

namespace purrlin::app {
class Dispatcher;
}

namespace purrlin::input {

class ActivityStore;

// Installs the bodies of the activity_* commands, working on `store` (the process-wide store when
// null).
void register_activity_commands(app::Dispatcher& dispatcher, ActivityStore* store = nullptr);

}  // namespace purrlin::input
