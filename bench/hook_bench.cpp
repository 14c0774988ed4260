// Starts the hook server in this process, then times whole `purrlin --hook` processes (payload on
// a pipe, reply read to its end) with the server up and down, and the same for a Node.js poster.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/loopback.h"
#include "mcp/http_server.h"

extern char** environ;

namespace {

const std::string PAYLOAD =
    R"({"hook_event_name":"PreToolUse","tool_name":"Bash","session_id":"bench","transcript_path":"/home/u/.claude/p/t.jsonl","tool_input":{"command":"ls -la"}})";

// One run: spawn, feed the payload, read the reply, wait. Milliseconds of wall time.
double run_once(const std::vector<std::string>& argv) {
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&fa, fd);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) != 0) return -1;
  posix_spawn_file_actions_destroy(&fa);
  ::close(in[0]);
  ::close(out[1]);
  purrlin::net::write_all(in[1], PAYLOAD);
  ::close(in[1]);
  char buf[256];
  while (::read(out[0], buf, sizeof buf) > 0) {
  }
  ::close(out[0]);
  ::waitpid(pid, nullptr, 0);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

struct Timed {
  const char* name;
  std::vector<std::string> argv;
  std::vector<double> times;
  double median() {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  }
};

// Runs the posters in turn, one run of each per round, so a busy moment of the machine touches
// them alike; prints each one's times and its ratio to the first (the anchor).
void compare(const char* title, std::vector<Timed> posters, int runs) {
  for (int i = 0; i < runs; ++i)
    for (auto& p : posters) p.times.push_back(run_once(p.argv));
  std::printf("%s\n", title);
  const double anchor = posters.front().median();
  for (auto& p : posters) {
    double m = p.median();
    std::printf("  %-22s median %7.2f ms   p10 %7.2f   p90 %7.2f   %5.2f x anchor  (%d runs)\n",
                p.name, m, p.times[p.times.size() / 10], p.times[p.times.size() * 9 / 10],
                m / anchor, runs);
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  std::atomic<int> received{0};
  purrlin::mcp::ServerContext ctx;
  ctx.sink = [&](purrlin::agent::AgentCompanionEvent) { received++; };
  auto server = purrlin::mcp::McpHttpServer::bind(0, ctx);
  if (!server) return 1;
  std::thread serving([&] { server->serve(); });
  std::string up = std::to_string(server->port());

  // The app side is not part of what is timed: keep HOME away from the user's settings.
  std::string home = "/tmp/purrlin-bench-" + std::to_string(::getpid());
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);

  std::string bin = PURRLIN_BIN_PATH;
  auto posters = [&] {
    return std::vector<Timed>{
        {"C poster (anchor)", {HOOK_C_POSTER, up}, {}},
        {"purrlin --hook", {bin, "--hook", "--source", "Claude", "--port", up}, {}},
        {"node poster", {"node", HOOK_NODE_SCRIPT, up}, {}},
    };
  };
  compare("server up:", posters(), runs);
  std::printf("events received: %d\n", received.load());
  server->stop();
  serving.join();
  server.reset();
  compare("server down:", posters(), runs);
}
