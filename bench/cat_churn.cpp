// A burst of large cat changes through the app's MCP server, as an assistant makes them, while
// overlay event streams that never read are open: `upsert_cat` CALLS times with a cat of 256 spots
// (about 42 KB), each change announced to the overlay as the app announces it (the cat list, and
// the settings of the cat made active). Prints the time taken and the resident memory beside the
// size of "cats.json".
//   bench_cat_churn [CALLS] [STREAMS]
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cats/cat_store.h"
#include "core/loopback.h"
#include "mcp/http_server.h"
#include "overlay/server.h"
#include "settings/settings.h"

using namespace purrlin;
using Clock = std::chrono::steady_clock;

namespace {

// Resident and peak resident memory of this process, in MB.
std::pair<double, double> rss_mb() {
  std::ifstream in("/proc/self/status");
  double rss = 0, peak = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("VmRSS:")) rss = std::atof(line.c_str() + 6) / 1024;
    if (line.starts_with("VmHWM:")) peak = std::atof(line.c_str() + 6) / 1024;
  }
  return {rss, peak};
}

std::string big_cat(int n) {
  std::string spots;
  for (int i = 0; i < 256; ++i) {
    if (i) spots += ',';
    spots += R"({"part":"body","x":)" + std::to_string(i % 90) + R"(.125,"y":)" +
             std::to_string(i % 70) + R"(.5,"rx":3.25,"ry":2.75,"rotation":12.5,)" +
             R"("color":"#a1b2c3","opacity":0.85})";
  }
  return R"({"id":"churn-)" + std::to_string(n) + R"(","name":"Churn )" + std::to_string(n) +
         R"(","furColor":"#cc8844","spots":[)" + spots + "]}";
}

std::string upsert_request(uint16_t port, int n) {
  std::string body = R"({"jsonrpc":"2.0","id":)" + std::to_string(n) +
                     R"(,"method":"tools/call","params":{"name":"upsert_cat","arguments":{"cat":)" +
                     big_cat(n) + "}}}";
  return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

bool exchange(uint16_t port, const std::string& request) {
  net::Fd fd = net::connect_loopback(port, std::chrono::milliseconds(2000));
  if (!fd.valid() || !net::write_all(fd.get(), request)) return false;
  std::string reply;
  char buf[65536];
  for (long n; (n = ::recv(fd.get(), buf, sizeof buf, 0)) > 0;) reply.append(buf, size_t(n));
  return reply.starts_with("HTTP/1.1 200");
}

// An event stream whose client takes the head and the first frame, then never reads again.
net::Fd silent_stream(uint16_t port, const std::string& token) {
  net::Fd fd = net::connect_loopback(port, std::chrono::milliseconds(2000));
  if (!fd.valid()) return fd;
  int small = 4096;
  ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  net::write_all(fd.get(), "GET /obs/events?token=" + token +
                               " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n");
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  const int streams = argc > 2 ? std::max(0, std::atoi(argv[2])) : 16;
  auto dir = std::filesystem::temp_directory_path() / ("purrlin-churn-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  ::setenv("XDG_DATA_HOME", dir.c_str(), 1);

  std::atomic<uint32_t> count{0};
  auto broadcaster = std::make_shared<overlay::Broadcaster>(count);
  settings::Store store{settings::AppSettings{}};
  store.subscribe({}, [&](const auto&, const settings::AppSettings& now, settings::Origin) {
    broadcaster->forward_settings(settings::serialize_settings_compact(now));
  });
  overlay::ObsSources sources;
  sources.snapshot = [] {
    overlay::SnapshotParts p;
    p.cats = json::Value::parse(cats::cat_list_json(cats::load_all_cats()));
    return p;
  };
  sources.file = [](std::string_view) -> std::optional<overlay::ServedFile> {
    return overlay::ServedFile{"<head></head>", "text/html"};
  };
  overlay::ObsServer obs(broadcaster, sources);
  uint16_t obs_port = net::local_port(net::listen_loopback(0).get());
  obs.start(true, obs_port);

  mcp::ServerContext ctx;
  ctx.settings = &store;
  ctx.cats_changed = [&] { broadcaster->forward_cats(cats::cat_list_json(cats::load_all_cats())); };
  auto server = mcp::McpHttpServer::bind(0, ctx);
  if (!server) return 1;
  std::thread([&] { server->serve(); }).detach();

  // The token comes with the page.
  std::string page;
  {
    net::Fd fd = net::connect_loopback(obs_port, std::chrono::milliseconds(2000));
    net::write_all(fd.get(),
                   "GET /obs HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(obs_port) + "\r\n\r\n");
    char buf[4096];
    for (long n; (n = ::recv(fd.get(), buf, sizeof buf, 0)) > 0;) page.append(buf, size_t(n));
  }
  auto at = page.find("content=\"");
  std::string token = at == std::string::npos ? "" : page.substr(at + 9, 32);
  std::vector<net::Fd> silent;
  for (int i = 0; i < streams; ++i) silent.push_back(silent_stream(obs_port, token));
  for (int i = 0; i < 2000 && broadcaster->streams() < uint32_t(streams); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));

  auto [rss0, peak0] = rss_mb();
  auto t0 = Clock::now();
  int failed = 0;
  for (int i = 0; i < calls; ++i)
    if (!exchange(server->port(), upsert_request(server->port(), i))) ++failed;
  double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  auto [rss1, peak1] = rss_mb();
  double file_mb = double(std::filesystem::file_size(cats::cats_path())) / (1024 * 1024);

  std::printf("upsert_cat x%d (%d failed), %d silent overlay streams (%u still open)\n", calls,
              failed, streams, broadcaster->streams());
  std::printf("cats.json %.1f MB, %.2f s (%.0f ms a call)\n", file_mb, seconds,
              seconds * 1000 / calls);
  std::printf("RSS %.0f -> %.0f MB, peak %.0f MB: growth %.1f x cats.json\n", rss0, rss1,
              std::max(peak0, peak1), (rss1 - rss0) / file_mb);
  obs.stop();
  server->stop();
  std::filesystem::remove_all(dir);
  return failed == 0 ? 0 : 1;
}
