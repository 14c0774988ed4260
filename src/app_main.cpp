// The application executable: the desktop app and `--mcp`. `purrlin` (main.cpp) starts it with the
// arguments it was given.
#include <algorithm>
#include <csignal>
#include <iterator>
#include <string>
#include <vector>

#include "app/run_app.h"
#include "core/text.h"
#include "mcp/stdio_mode.h"
#include "settings/settings.h"

namespace {

// "--admin-autostart enable|disable" asks for an elevated autostart, which this platform lacks.
bool admin_autostart_requested(const std::vector<std::string>& args) {
  auto it = std::find(args.begin(), args.end(), "--admin-autostart");
  if (it == args.end() || std::next(it) == args.end()) return false;
  std::string word = purrlin::text::ascii_lower(purrlin::text::trim(*std::next(it)));
  return word == "enable" || word == "disable";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (std::find(args.begin(), args.end(), "--mcp") != args.end()) {
    // An assistant that stops reading our replies must not end the server with a signal.
    std::signal(SIGPIPE, SIG_IGN);
    return purrlin::mcp::run_mcp_mode([] {
      auto s = purrlin::settings::peek_settings();
      return purrlin::agent::BridgeSettings{s.mcpEnabled, s.mcpPort};
    });
  }
  if (admin_autostart_requested(args)) return 1;
  purrlin::app::run_app(argc, argv);
  return 0;
}
