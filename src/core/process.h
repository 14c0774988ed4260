// Child processes, started from an argument vector and never through a shell.
#pragma once

#include <string>
#include <vector>

namespace purrlin::process {

// Starts `argv[0]` (searched on PATH) with these arguments and does not wait for it; the child is
// reaped in the background. Returns false when it could not be started.
bool spawn_detached(const std::vector<std::string>& argv);

// Opens a link or a file with the desktop's opener. Callers check the target first; nothing is
// reported when the opener cannot be started or fails.
void open_external(const std::string& target);

}  // namespace purrlin::process
