// The page commands of the skill store, the skill window, skill pictures and cat snapshots.
#pragma once

namespace purrlin::app {

struct App;
class Dispatcher;

// Installs the bodies of the skills_* and skill_* commands and sets the activity-tracking switch
// from the installed skills.
void register_skill_commands(App& app, Dispatcher& dispatcher);

}  // namespace purrlin::app
