// Entry: `purrlin --hook` answers an agent's hook in this small executable, linked static-pie: it
// maps no shared library (neither the desktop nor the TLS, compression and image ones) and runs no
// dynamic loader, so a hook costs about what a C program's post does. Every other mode runs the
// application executable beside it, with the same arguments.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "agent/hook_bridge.h"
#include "core/entry.h"
#include "settings/settings.h"
#include "updater/swap.h"

namespace {

purrlin::agent::BridgeSettings bridge_settings() {
  auto s = purrlin::settings::peek_settings();
  return purrlin::agent::BridgeSettings{s.mcpEnabled, s.mcpPort};
}

std::filesystem::path own_dir() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path(".") : self.parent_path();
}

int run_application(char** argv) {
  auto app = own_dir() / purrlin::entry::APP_EXECUTABLE;
  ::execv(app.c_str(), argv);
  std::fprintf(stderr, "purrlin: cannot start %s: %s\n", app.c_str(), std::strerror(errno));
  return 127;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  auto has = [&](std::string_view flag) {
    return std::find(args.begin(), args.end(), flag) != args.end();
  };
  // An update killed halfway may have left no application executable (or no entry) in place.
  auto recovered = purrlin::updater::recover_swap(own_dir(), purrlin::updater::RecoverScope::Quick);
  if (!has("--hook") || has("--mcp")) {
    if (recovered) std::fprintf(stderr, "%s\n", recovered->c_str());
    return run_application(argv);
  }
  // An agent that stops reading our reply must not turn into a failed hook.
  std::signal(SIGPIPE, SIG_IGN);
  return purrlin::agent::run_hook_bridge(args, bridge_settings);
}
