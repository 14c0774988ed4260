// The memory trim of the running app: what a trim touches, and the idle thread over the app's
// flags.
#pragma once

#include "app/app.h"
#include "app/idle_trim.h"

namespace purrlin::app {

// What the app's trims touch: the web views' caches through the shell.
TrimHooks app_trim_hooks(platform::Shell& shell);

// Body of "nilo-webview-trim"; ends when the app quits.
void run_idle_trim(App& app);

}  // namespace purrlin::app
