// Serves the hook routes with a sink that prints every window event on standard output.
#include <cstdio>
#include <mutex>
#include <string>

#include "agent/dispatch.h"
#include "core/ports.h"
#include "mcp/http_server.h"

int main(int argc, char** argv) {
  uint16_t port = 0;
  if (argc > 1) {
    auto parsed = purrlin::parse_port_u16(argv[1]);
    if (auto* p = std::get_if<uint16_t>(&parsed)) port = *p;
  }
  static std::mutex out_lock;
  purrlin::agent::AgentEventOutlets outlets;
  outlets.emit_to_windows = [](std::string_view name, std::string_view payload) {
    std::lock_guard lock(out_lock);
    std::printf("%.*s %.*s\n", int(name.size()), name.data(), int(payload.size()), payload.data());
    std::fflush(stdout);
  };
  purrlin::mcp::ServerContext ctx;
  ctx.sink = purrlin::agent::dispatching_sink(outlets);
  auto server = purrlin::mcp::McpHttpServer::bind(port, ctx);
  if (!server) {
    std::fprintf(stderr, "cannot listen on port %u\n", port);
    return 1;
  }
  std::printf("port %u\n", server->port());
  std::fflush(stdout);
  server->serve();
}
