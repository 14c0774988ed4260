// Starts the app's hook server in this process, then times whole `purrlin --hook` processes
// (payload on a pipe, reply read to its end) beside the smallest C program doing the same post (the
// anchor) and a Node.js one, with the server up and down. Each round runs every poster once in a
// fresh random order, so neither a busy moment of the machine nor a warm cache favours one.
// Usage: bench_hook_bridge [runs] [another entry to time...]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/loopback.h"
#include "mcp/http_server.h"

extern char** environ;

namespace {

// The payload of one poster: its own session, so the server side can tell whose posts arrived.
std::string payload_for(const std::string& session) {
  return R"({"hook_event_name":"PreToolUse","tool_name":"Bash","session_id":")" + session +
         R"(","transcript_path":"/home/u/.claude/p/t.jsonl","tool_input":{"command":"ls -la"}})";
}

// One run: spawn, feed the payload, read the reply, wait. Milliseconds of wall time, or a negative
// number when the poster could not run or did not exit cleanly.
double run_once(const std::vector<std::string>& argv, const std::string& payload) {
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
  int spawned = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(in[0]);
  ::close(out[1]);
  if (spawned == 0) purrlin::net::write_all(in[1], payload);  // EPIPE if it left early: ignored
  ::close(in[1]);
  char buf[256];
  while (spawned == 0 && ::read(out[0], buf, sizeof buf) > 0) {
  }
  ::close(out[0]);
  int status = 0;
  if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

struct Poster {
  std::string name;
  std::string session;
  std::vector<std::string> argv;
  std::vector<double> times;
  int failures = 0;
  double at(double q) const { return times.empty() ? 0 : times[size_t(q * (times.size() - 1))]; }
};

// Times every poster `runs` times and prints each one's spread and its ratio to the first.
// Returns the posters with their times sorted.
std::vector<Poster> compare(const char* title, std::vector<Poster> posters, int runs,
                            std::mt19937& rng) {
  std::vector<size_t> order(posters.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (int r = 0; r < runs; ++r) {
    std::shuffle(order.begin(), order.end(), rng);
    for (size_t i : order) {
      auto& p = posters[i];
      double ms = run_once(p.argv, payload_for(p.session));
      if (ms < 0)
        p.failures++;
      else
        p.times.push_back(ms);
    }
  }
  std::printf("%s\n", title);
  for (auto& p : posters) std::sort(p.times.begin(), p.times.end());
  const double anchor = posters.front().at(0.5);
  for (const auto& p : posters) {
    std::printf("  %-26s median %7.2f ms   p10 %7.2f   p90 %7.2f   %5.2f x anchor  (%zu runs",
                p.name.c_str(), p.at(0.5), p.at(0.1), p.at(0.9), p.at(0.5) / anchor,
                p.times.size());
    if (p.failures) std::printf(", %d failed", p.failures);
    std::printf(")\n");
  }
  std::fflush(stdout);
  return posters;
}

}  // namespace

int main(int argc, char** argv) {
  // A poster that exits before reading its payload must not end the bench.
  std::signal(SIGPIPE, SIG_IGN);
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  std::mutex received_mutex;
  std::map<std::string, int> received;  // events by session
  purrlin::mcp::ServerContext ctx;
  ctx.sink = [&](purrlin::agent::AgentCompanionEvent e) {
    std::lock_guard lock(received_mutex);
    received[e.session.value_or("")]++;
  };
  auto server = purrlin::mcp::McpHttpServer::bind(0, ctx);
  if (!server) return 1;
  std::thread serving([&] { server->serve(); });
  std::string up = std::to_string(server->port());

  // The app side is not part of what is timed: keep HOME away from the user's settings.
  std::string home = "/tmp/purrlin-bench-" + std::to_string(::getpid());
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);

  auto posters = [&](const std::string& port) {
    std::vector<Poster> list{
        {"C poster (anchor)", "bench-c", {HOOK_C_POSTER, port}, {}},
        {"purrlin --hook",
         "bench-entry",
         {PURRLIN_BIN_PATH, "--hook", "--source", "Claude", "--port", port},
         {}},
    };
    for (int i = 2; i < argc; ++i)
      list.push_back({std::string(argv[i]) + " --hook",
                      "bench-other-" + std::to_string(i),
                      {argv[i], "--hook", "--source", "Claude", "--port", port},
                      {}});
    list.push_back({"node poster", "bench-node", {"node", HOOK_NODE_SCRIPT, port}, {}});
    return list;
  };
  std::mt19937 rng{std::random_device{}()};
  auto timed = compare("server up:", posters(up), runs, rng);

  // Every poster's posts reached the app as events, else its times measured something else.
  bool all_arrived = true;
  {
    std::lock_guard lock(received_mutex);
    for (const auto& p : timed) {
      int got = received[p.session];
      if (got != int(p.times.size())) {
        std::printf("  %s: %d events arrived for %zu runs\n", p.name.c_str(), got, p.times.size());
        all_arrived = false;
      }
    }
  }
  std::printf("hook wall time, server up: purrlin --hook / C poster = %.2f x (goal <= 1.30)\n",
              timed[1].at(0.5) / timed[0].at(0.5));
  std::fflush(stdout);
  server->stop();
  serving.join();
  server.reset();
  compare("server down:", posters(up), runs, rng);
  return all_arrived ? 0 : 1;
}
