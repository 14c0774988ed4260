// The six activity commands' bodies for the page command dispatcher.
#pragma once

namespace purrlin::input {
class ActivityStore;
}

namespace purrlin::app {

class Dispatcher;

// Installs the bodies of the activity_* commands, working on `store` (the process-wide store when
// null).
void register_activity_commands(Dispatcher& dispatcher, input::ActivityStore* store = nullptr);

}  // namespace purrlin::app
