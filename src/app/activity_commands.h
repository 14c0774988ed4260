// The activity commands' bodies for the page command dispatcher: the daily statistics, the
// progress files of fishing and knitting, treat feeding and the menu's fishing relay.
#pragma once

#include <optional>
#include <string>

namespace purrlin::input {
class ActivityStore;
}

namespace purrlin::app {

class Dispatcher;
struct App;

// Installs the bodies of the activity_* commands, working on `store`.
void register_activity_commands(Dispatcher& dispatcher, input::ActivityStore& store);

// Installs the progress, treat and fishing-relay commands.
void register_pet_activity_commands(App& app, Dispatcher& dispatcher);

// Closes the menu and, unless the cat is a character, shows the pet and asks it to eat a treat
// (the flavour, when given, is stored first).
void start_treat_feed(App& app, const std::optional<std::string>& flavor);

// Marks the fishing game as running or not; while it runs the pet window takes the keyboard when
// the user clicks it, so the game's reel keys reach the page.
void set_fishing_active(App& app, bool active);

}  // namespace purrlin::app
