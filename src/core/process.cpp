#include "core/process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace purrlin::process {

bool spawn_detached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  // Reap it so no zombie is left; its status is of no interest.
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  return true;
}

void open_external(const std::string& target) {
  spawn_detached({"xdg-open", target});
}

}  // namespace purrlin::process
