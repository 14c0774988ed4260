// Where page calls enter the app: the shell hands every call to the dispatcher, which knows every
// command; the shell's and the settings store's own command bodies are registered here.
#pragma once

#include "app/app.h"
#include "app/dispatcher.h"
#include "platform/shell.h"

namespace purrlin::app {

// The shell's command handler over a dispatcher.
platform::CommandHandler command_handler(Dispatcher& dispatcher);

// The bodies answered by the shell itself and the settings commands.
void register_shell_commands(App& app, Dispatcher& dispatcher);

// The "mcpServers" document a user pastes into an MCP client's configuration.
std::string mcp_config_text(const std::string& exe_path);
// The update-banner height: 54 when closed, else the rounded request within 54..240.
uint32_t update_banner_height(bool open, std::optional<double> height_log);
// The canonical emotion for a menu button's text, or nothing.
std::optional<std::string> canonical_emotion(std::string_view raw);
// The address open_release_page opens for `url`.
std::string release_page_for(const std::optional<std::string>& url);

}  // namespace purrlin::app
