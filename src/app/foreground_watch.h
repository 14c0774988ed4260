// The thread that classifies the application in front every 400 ms and keeps the game, GPU-economy
// and tablet flags; the pages hear of changes through "nilo-game-active" and "nilo-tablet-active".
#pragma once

#include "app/app.h"

namespace purrlin::app {

// Runs until the app quits; started once by setup.
void run_foreground_watch(App& app);

}  // namespace purrlin::app
