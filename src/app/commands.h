// Where page calls enter the app. The shell hands every call here; the full command table plugs in
// by replacing the table of handlers below, one entry per command name.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "app/app.h"
#include "platform/shell.h"

namespace purrlin::app {

using CommandBody = std::function<void(App&, platform::Call&&)>;
using CommandTable = std::map<std::string, CommandBody, std::less<>>;

// The commands the shell answers itself: quitting and the pet page's three no-op window commands.
CommandTable shell_commands();

// Matches the exact name; false (the call dropped unanswered) when the table has no such command.
bool invoke_handler(App& app, const CommandTable& table, platform::Call&& call);

}  // namespace purrlin::app
