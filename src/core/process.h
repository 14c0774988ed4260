// Child processes, started from an argument vector and never through a shell, and the signals
// that end this one.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <vector>

namespace purrlin::process {

// Starts `argv[0]` (searched on PATH) with these arguments and does not wait for it; the child is
// reaped in the background. It starts with no signal blocked and the quit signals at their default
// action, whatever the calling thread blocks. Returns false when it could not be started.
bool spawn_detached(const std::vector<std::string>& argv);

// Starts `argv[0]` (searched on PATH) the same way and waits for it: its exit status (-1 when a
// signal ended it), or the reason it could not be started.
std::expected<int, std::string> run_and_wait(const std::vector<std::string>& argv);

// Opens a link or a file with the desktop's opener. Callers check the target first; nothing is
// reported when the opener cannot be started or fails.
void open_external(const std::string& target);

// Runs `fn` once, on a thread of its own, when SIGINT, SIGTERM or SIGHUP arrives. The signals are
// caught, not blocked: a blocked mask would be inherited by every child, including those started
// by libraries (web processes, a bus daemon), which could then not be stopped.
void on_quit_signals(std::function<void()> fn);

}  // namespace purrlin::process
