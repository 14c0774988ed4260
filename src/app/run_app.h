// The desktop app: everything that is not a headless mode.
#pragma once

namespace purrlin::app {

// Runs the app with the full argument list; returns the process exit status.
int run_app(int argc, char** argv);

}  // namespace purrlin::app
