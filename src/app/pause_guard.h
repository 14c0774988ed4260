// The pause guard: the pet steps aside completely (hidden, no input passed on) until turned off.
#pragma once

#include "app/app.h"

namespace purrlin::app {

// Sets the guard with all its effects (flags, tooltip, pet visibility, "nilo-pause-guard");
// returns `on`.
bool set_pause_guard(App& app, bool on);
// Flips the guard; returns the new state.
bool toggle_pause_guard(App& app);
// The pet window's visibility; true when it does not exist or cannot be asked.
bool is_pet_window_visible(App& app);

}  // namespace purrlin::app
