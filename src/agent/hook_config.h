// The hook configuration document: for each supported coding agent, the hook entries that run
// this executable in its --hook mode, plus the MCP entry, the loopback addresses and where the
// companion plug-ins lie. get_agent_hooks_config wraps it in the set-up text for the clipboard.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace purrlin::agent {

namespace fs = std::filesystem;

// The running executable's path as text (invalid UTF-8 replaced); "Purrlin.exe" when unknown.
std::string running_executable_path();

// A POSIX shell word: the text in single quotes, each single quote written as '\''.
std::string shell_single_quote(std::string_view text);
// A POSIX shell word in double quotes: \ " $ and ` are escaped with a backslash, so that a path
// holding them stays one literal word.
std::string shell_double_quote(std::string_view text);

// Where the plug-in files were written (or would have been).
struct PluginPaths {
  fs::path harness_dir;
  fs::path opencode_script;
};

// The document as pretty JSON text (keys sorted, two-space indent, no final line break).
std::string agent_hooks_config_document(std::string_view exe, uint16_t port,
                                        const PluginPaths& plugins);

// The whole command: writes both plug-ins into `data_dir` (port 0 stands for 27420), builds the
// document and returns it inside the set-up text of the locale tag's language. Never fails.
std::string get_agent_hooks_config(const fs::path& data_dir, uint16_t port,
                                   std::string_view locale_tag, std::string_view version,
                                   std::string_view exe);

}  // namespace purrlin::agent
