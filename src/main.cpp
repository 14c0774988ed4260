// Entry: chooses the command-line mode. The headless modes (--mcp, --hook) run before anything of
// the desktop is touched, so an agent's hook call costs a few milliseconds.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "agent/hook_bridge.h"
#include "app/run_app.h"
#include "core/text.h"
#include "mcp/stdio_mode.h"
#include "settings/settings.h"

namespace {

using purrlin::agent::BridgeSettings;

BridgeSettings bridge_settings() {
  auto s = purrlin::settings::peek_settings();
  return BridgeSettings{s.mcpEnabled, s.mcpPort};
}

// "--admin-autostart enable|disable" asks for an elevated autostart, which this platform lacks.
bool admin_autostart_requested(const std::vector<std::string>& args) {
  auto it = std::find(args.begin(), args.end(), "--admin-autostart");
  if (it == args.end() || ++it == args.end()) return false;
  std::string word = purrlin::text::ascii_lower(purrlin::text::trim(*it));
  return word == "enable" || word == "disable";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  auto has = [&](std::string_view flag) {
    return std::find(args.begin(), args.end(), flag) != args.end();
  };
  // An agent that stops reading our reply must not turn into a failed hook.
  if (has("--mcp") || has("--hook")) std::signal(SIGPIPE, SIG_IGN);
  if (has("--mcp")) return purrlin::mcp::run_mcp_mode(bridge_settings);
  if (has("--hook")) return purrlin::agent::run_hook_bridge(args, bridge_settings);
  if (admin_autostart_requested(args)) return 1;
  purrlin::app::run_app(argc, argv);
  return 0;
}
