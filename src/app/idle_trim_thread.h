// The memory trim of the running app: what a trim touches, and the idle thread over the app's
// flags.
#pragma once

#include "app/app.h"

namespace purrlin::app {

// Makes trim_webview_memory purge the web views' caches through the shell.
void install_app_memory_trimmer(App& app);

// Body of "nilo-webview-trim"; ends when the app quits.
void run_idle_trim(App& app);

}  // namespace purrlin::app
