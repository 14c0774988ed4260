#include "core/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace purrlin::process {

namespace {

constexpr int QUIT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

int quit_pipe[2] = {-1, -1};

void on_signal(int) {
  const int saved = errno;
  const char byte = 1;
  (void)!write(quit_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

namespace {

// Starts the child with no signal blocked and the quit signals at their default action; the
// process id, or the spawn error number.
std::expected<pid_t, int> spawn_child(const std::vector<std::string>& argv) {
  if (argv.empty()) return std::unexpected(EINVAL);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s : QUIT_SIGNALS) sigaddset(&defaults, s);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return std::unexpected(rc);
  return pid;
}

}  // namespace

bool spawn_detached(const std::vector<std::string>& argv) {
  auto pid = spawn_child(argv);
  if (!pid) return false;
  // Reap it so no zombie is left; its status is of no interest.
  std::thread([p = *pid] { ::waitpid(p, nullptr, 0); }).detach();
  return true;
}

std::expected<int, std::string> run_and_wait(const std::vector<std::string>& argv) {
  auto pid = spawn_child(argv);
  if (!pid) return std::unexpected(std::string(std::strerror(pid.error())));
  int status = 0;
  while (::waitpid(*pid, &status, 0) < 0) {
    if (errno != EINTR) return std::unexpected(std::string(std::strerror(errno)));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void open_external(const std::string& target) {
  spawn_detached({"xdg-open", target});
}

void on_quit_signals(std::function<void()> fn) {
  if (quit_pipe[0] < 0 && pipe2(quit_pipe, O_CLOEXEC) != 0) return;
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int s : QUIT_SIGNALS) sigaction(s, &sa, nullptr);
  std::thread([fn = std::move(fn)] {
    char byte = 0;
    ssize_t n;
    do {
      n = read(quit_pipe[0], &byte, 1);
    } while (n < 0 && errno == EINTR);
    if (n == 1) fn();
  }).detach();
}

}  // namespace purrlin::process
