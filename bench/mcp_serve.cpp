// The app's MCP HTTP server alone, on a free port, over the data folder XDG_DATA_HOME names;
// prints the port and serves until the process is ended.
#include <cstdio>

#include "mcp/http_server.h"

int main() {
  auto server = purrlin::mcp::McpHttpServer::bind(0, purrlin::mcp::ServerContext{});
  if (!server) return 1;
  std::printf("%u\n", server->port());
  std::fflush(stdout);
  server->serve();
}
