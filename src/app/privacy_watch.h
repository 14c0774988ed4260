// The password-field guard's thread: every 140 ms it asks whether the keyboard focus is in a
// password field and keeps the private-typing flag, telling the pages with "nilo-privacy".
#pragma once

#include "app/app.h"

namespace purrlin::app {

// Runs until the app quits; started once by setup.
void run_privacy_watch(App& app);

}  // namespace purrlin::app
