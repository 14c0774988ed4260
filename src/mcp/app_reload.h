// How the MCP tools ask the running app to reload settings and cats after they changed them. The
// app registers its reload once it is up; until then (and in the `--mcp` process, whose changes
// the app's file watcher picks up) there is nothing to call.
#pragma once

#include <functional>

namespace purrlin::mcp {

void set_app_reload(std::function<void()> reload);
// Calls the registered reload, if any, on the caller's thread.
void reload_app();

}  // namespace purrlin::mcp
