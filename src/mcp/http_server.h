// The loopback HTTP server of MCP clients and agent hooks: "/health", "/hook", "/agent/event" and
// "/mcp" on 127.0.0.1, one request per connection, one thread per connection. Any local process
// can connect, so no client may hold the server: a request is read within one deadline, an answer
// written within another, and when every slot is taken a new connection pushes out the oldest one
// that is waiting on its client.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "agent/dispatch.h"
#include "core/http.h"
#include "core/json.h"
#include "core/loopback.h"
#include "core/slot_server.h"
#include "settings/store.h"

namespace purrlin::mcp {

inline constexpr std::string_view SERVER_NAME = "purrlin";
inline constexpr size_t MAX_CONNECTIONS = 64;
inline constexpr uint64_t HOOK_BODY_LIMIT = 524288;
inline constexpr uint64_t MCP_BODY_LIMIT = 2097152;
// The whole request (head and body) must arrive within this, however it trickles in.
inline constexpr std::chrono::milliseconds REQUEST_DEADLINE{5000};
// The whole answer must be taken within this.
inline constexpr std::chrono::milliseconds WRITE_DEADLINE{5000};
// A batch may hold this many requests; its answers together at most MAX_REPLY_BYTES.
inline constexpr size_t MAX_BATCH_ITEMS = 64;
inline constexpr size_t MAX_REPLY_BYTES = size_t{4} * 1024 * 1024;

// Answers one JSON-RPC request, or nothing for a notification.
using McpRequestHandler = std::function<std::optional<json::Value>(const json::Value& request)>;

struct ServerContext {
  // Mirrors the setting mcpEnabled; read once per request.
  std::shared_ptr<std::atomic<bool>> mcp_enabled = std::make_shared<std::atomic<bool>>(true);
  agent::AgentEventSink sink;
  // The app's settings store for the tools; none: the tools work on the file as it stands.
  settings::Store* settings = nullptr;
  // Announces the cat list after a tool wrote "cats.json"; may be empty.
  std::function<void()> cats_changed;
  // Empty: the MCP dispatcher, with this context's store and sink.
  McpRequestHandler handle_mcp;
};

// What a route answers.
struct Response {
  std::string status;
  std::string content_type = "application/json; charset=utf-8";
  std::string extra_headers;
  std::string body;
};

class McpHttpServer {
 public:
  // Listens on 127.0.0.1 at `port` (0 lets the system choose, for tests); nothing when the port
  // cannot be bound.
  static std::unique_ptr<McpHttpServer> bind(uint16_t port, ServerContext context);
  ~McpHttpServer();

  uint16_t port() const;
  // Accepts connections until stop(); each one is handled on a thread of its own. With
  // MAX_CONNECTIONS being handled, a new one is taken when an older one is waiting on its client
  // (that one is dropped, oldest first), else as soon as one ends.
  void serve();
  // Ends serve(); connections in progress finish on their own threads.
  void stop();
  size_t live_connections() const;

 private:
  explicit McpHttpServer(std::unique_ptr<net::SlotServer> server);
  std::unique_ptr<net::SlotServer> server_;
};

// The listener thread's body in the app: binds (0 stands for 27420) and serves forever; when the
// port cannot be bound it returns at once and the app goes on without the server.
void run_mcp_http_listener(uint16_t port, ServerContext context);

// One request read from `reader` and answered; nothing means: close without an answer. The
// handler of a connection runs this and writes the result.
std::optional<Response> handle_request(http::BufferedReader& reader, const ServerContext& ctx,
                                       uint16_t listening_port);

}  // namespace purrlin::mcp
