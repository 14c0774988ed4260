// The MCP server's cost as an assistant sees it: tools/call of get_settings over the loopback
// HTTP route (one client, and 8 at once), and the time from starting `purrlin --mcp` to its first
// answer. The server answers one request per connection, so every request pays a connect.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "core/loopback.h"
#include "mcp/http_server.h"

extern char** environ;

namespace {

using namespace purrlin;

const std::string CALL_BODY =
    R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_settings","arguments":{}}})";

// A scratch data directory and a server on a free port, shared by every benchmark thread.
struct Served {
  std::filesystem::path dir;
  std::unique_ptr<mcp::McpHttpServer> server;
  std::thread serving;
  std::string request;

  Served() {
    char tmpl[] = "/tmp/purrlin-mcp-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    server = mcp::McpHttpServer::bind(0, mcp::ServerContext{});
    serving = std::thread([this] { server->serve(); });
    request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server->port()) +
              "\r\nContent-Type: application/json\r\nContent-Length: " +
              std::to_string(CALL_BODY.size()) + "\r\n\r\n" + CALL_BODY;
  }
  ~Served() {
    server->stop();
    serving.join();
    std::filesystem::remove_all(dir);
  }
};

Served& served() {
  static Served s;
  return s;
}

// One request and its whole answer (the server closes after it).
size_t round_trip(const Served& s) {
  net::Fd fd = net::connect_loopback(s.server->port(), std::chrono::milliseconds(1000));
  if (!fd.valid() || !net::write_all(fd.get(), s.request)) return 0;
  char buf[16384];
  size_t total = 0;
  for (ssize_t n; (n = ::read(fd.get(), buf, sizeof buf)) > 0;) total += static_cast<size_t>(n);
  return total;
}

void BM_HttpGetSettings(benchmark::State& state) {
  Served& s = served();
  for (auto _ : state) {
    size_t got = round_trip(s);
    if (got == 0) state.SkipWithError("no answer");
    benchmark::DoNotOptimize(got);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HttpGetSettings)->Threads(1)->Threads(8)->UseRealTime();

// Start of `purrlin --mcp` to the first line of its answer to "initialize".
void BM_StdioStartToFirstReply(benchmark::State& state) {
  const std::string line =
      R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})"
      "\n";
  const char* argv[] = {PURRLIN_BIN_PATH, "--mcp", nullptr};
  for (auto _ : state) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) state.SkipWithError("pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    pid_t pid = 0;
    posix_spawn(&pid, argv[0], &fa, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    (void)!::write(in[1], line.data(), line.size());
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') {
    }
    state.PauseTiming();
    ::close(in[1]);
    ::close(out[0]);
    ::waitpid(pid, nullptr, 0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StdioStartToFirstReply)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
