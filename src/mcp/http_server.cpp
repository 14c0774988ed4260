#include "mcp/http_server.h"

#include <fcntl.h>
#include <unistd.h>

#include "agent/hook_bridge.h"
#include "agent/hook_payload.h"
#include "assets/app_version.h"
#include "core/clock.h"
#include "core/text.h"
#include "mcp/mcp_protocol.h"

namespace purrlin::mcp {

namespace {

constexpr std::string_view JSON_PLAIN = "application/json";
const std::string REPLY_TOO_LARGE =
    "Internal error: the batch's answers pass " + std::to_string(MAX_REPLY_BYTES) + " bytes";

Response json_response(std::string status, const json::Value& body) {
  return Response{
      std::move(status), "application/json; charset=utf-8", {}, json::write_compact(body)};
}

Response error_response(std::string status, std::string_view message) {
  return json_response(std::move(status), json::Value{{"error", message}});
}

Response too_large() {
  Response r = error_response("413 Payload Too Large", "Payload too large");
  r.content_type = JSON_PLAIN;
  return r;
}

Response accepted() {
  return Response{"202 Accepted", std::string(JSON_PLAIN), {}, {}};
}

bool passes_gate(const http::RequestHead& h, uint16_t listening_port) {
  if (h.duplicate_host || h.unclear_header || !h.host) return false;
  auto host = http::parse_loopback_host(*h.host);
  if (!host || !host->port) return false;
  if (h.origin) return false;
  if (*host->port != listening_port) return false;
  if (h.sec_fetch_site && !text::iequals_ascii(text::trim(*h.sec_fetch_site), "none")) return false;
  return true;
}

agent::HookHints query_hints(const std::optional<std::string>& query) {
  agent::HookHints hints;
  if (!query) return hints;
  std::string_view rest = *query;
  while (true) {
    auto amp = http::split_once_char(rest, '&');
    std::string_view piece = amp ? amp->first : rest;
    if (auto kv = http::split_once_char(piece, '='); kv && !kv->second.empty()) {
      std::string value(kv->second);
      if (kv->first == "source") hints.source = value;
      if (kv->first == "session") hints.session = value;
      if (kv->first == "event" || kv->first == "status") hints.status = value;
    }
    if (!amp) break;
    rest = amp->second;
  }
  return hints;
}

// A ready-made record from "/agent/event", brought to the invariants every producer keeps.
std::optional<agent::AgentCompanionEvent> normalise_posted(agent::AgentCompanionEvent e,
                                                           const json::Node& body,
                                                           const agent::HookHints& query) {
  using namespace agent;
  if (!e.session) e.session = query.session;
  attach_agent_usage(e, body);
  e.kind = text::ascii_lower(text::trim(e.kind));
  if (e.kind != "status" && e.kind != "action" && e.kind != "bubble") return std::nullopt;
  if (e.status) e.status = normalize_agent_status(*e.status);
  if (e.action) e.action = normalize_agent_action(*e.action);
  auto clip = [](std::optional<std::string>& t, size_t max) {
    if (t) t = clip_text(*t, max);
  };
  clip(e.source, SOURCE_MAX);
  clip(e.session, SESSION_MAX);
  clip(e.text, TEXT_MAX);
  clip(e.tool, TOOL_MAX);
  if (e.ttlMs) e.ttlMs = std::clamp(*e.ttlMs, TTL_MIN_MS, TTL_MAX_MS);
  sanitize_agent_usage(e);
  if (e.ts == 0) e.ts = clock::unix_time_ms();
  return e;
}

std::optional<Response> hook_route(http::BufferedReader& reader, const http::RequestHead& h,
                                   const ServerContext& ctx) {
  if (!http::is_json_content_type(h.content_type))
    return error_response("415 Unsupported Media Type", "Content-Type must be application/json");
  auto body = http::read_http_body(reader, h.content_length, h.chunked, HOOK_BODY_LIMIT);
  if (!body.ok) {
    if (body.error == http::ReadError::TooLarge) return too_large();
    return std::nullopt;
  }
  json::Node payload;
  payload.kind = json::Node::Kind::Object;
  if (!body.body.empty()) {
    auto parsed = json::parse_strict(body.body);
    if (!parsed)
      return json_response(
          "400 Bad Request",
          json::Value{{"error", "Invalid JSON: " + parsed.error()}, {"ok", false}});
    payload = std::move(*parsed);
  }
  agent::HookHints hints = query_hints(h.query);
  std::optional<agent::AgentCompanionEvent> event;
  if (h.path == "/agent/event") {
    if (auto posted = agent::agent_event_from_json(payload))
      event = normalise_posted(std::move(*posted), payload, hints);
    else
      event = agent::agent_event_from_hook(payload, hints);
  } else {
    event = agent::agent_event_from_hook(payload, hints);
  }
  json::Value answer = {{"dispatched", event.has_value()},
                        {"event", event ? agent::agent_event_to_json(*event) : json::Value()},
                        {"ok", true}};
  if (event && ctx.sink) ctx.sink(*event);
  return json_response("200 OK", answer);
}

std::optional<Response> mcp_route(http::BufferedReader& reader, const http::RequestHead& h,
                                  const ServerContext& ctx) {
  if (!http::is_json_content_type(h.content_type))
    return error_response("415 Unsupported Media Type", "Content-Type must be application/json");
  auto body = http::read_http_body(reader, h.content_length, h.chunked, MCP_BODY_LIMIT);
  if (!body.ok) {
    if (body.error == http::ReadError::TooLarge) return too_large();
    return std::nullopt;
  }
  auto parsed = json::parse_strict(body.body);
  if (!parsed) {
    json::Value err = {
        {"jsonrpc", "2.0"},
        {"id", nullptr},
        {"error", {{"code", -32700}, {"message", "Parse error: " + parsed.error()}}}};
    return json_response("400 Bad Request", err);
  }
  ToolHooks hooks{ctx.settings, ctx.cats_changed, ctx.sink};
  auto handle = [&](const json::Value& r, const json::Node& w) -> std::optional<std::string> {
    try {
      if (!ctx.handle_mcp) return answer_mcp_request(r, w, hooks);
      auto answer = ctx.handle_mcp(r);
      return answer ? std::optional(write_answer(*answer, w)) : std::nullopt;
    } catch (const std::bad_alloc&) {
      auto error = request_error(r, INTERNAL_ERROR, "Internal error: out of memory");
      return error ? std::optional(write_answer(*error, w)) : std::nullopt;
    }
  };
  json::Value request = json::to_value(*parsed);
  const json::Node& written = *parsed;  // for the ids as they were written
  if (request.is_array()) {
    if (request.size() > MAX_BATCH_ITEMS)
      return json_response("200 OK", rpc_error(nullptr, INVALID_REQUEST,
                                               "Invalid Request: a batch holds at most " +
                                                   std::to_string(MAX_BATCH_ITEMS) + " requests"));
    // The answers are written one by one so that the reply's size is known as it grows; past
    // the cap the rest are not run.
    std::string body = "[";
    bool any = false, full = false;
    for (size_t i = 0; i < request.size(); ++i) {
      const json::Value& item = request[i];
      std::optional<std::string> r;
      if (!full) {
        r = handle(item, written.items[i]);
      } else if (auto e = request_error(item, INTERNAL_ERROR, REPLY_TOO_LARGE)) {
        r = write_answer(*e, written.items[i]);
      }
      if (!r) continue;
      std::string answer = std::move(*r);
      if (!full && body.size() + answer.size() > MAX_REPLY_BYTES) {
        full = true;
        answer = write_answer(request_error(item, INTERNAL_ERROR, REPLY_TOO_LARGE)
                                  .value_or(rpc_error(nullptr, INTERNAL_ERROR, REPLY_TOO_LARGE)),
                              written.items[i]);
      }
      if (any) body += ',';
      body += answer;
      any = true;
    }
    if (!any) return accepted();
    body += ']';
    return Response{"200 OK", "application/json; charset=utf-8", {}, std::move(body)};
  }
  if (auto r = handle(request, written))
    return Response{"200 OK", "application/json; charset=utf-8", {}, std::move(*r)};
  return accepted();
}

}  // namespace

std::optional<Response> handle_request(http::BufferedReader& reader, const ServerContext& ctx,
                                       uint16_t listening_port) {
  auto head = http::read_request_head(reader);
  switch (head.kind) {
    case http::HeadResult::Kind::Close:
      return std::nullopt;
    case http::HeadResult::Kind::TooManyHeaders:
      return error_response("431 Request Header Fields Too Large", "Too many headers");
    case http::HeadResult::Kind::HeaderLineTooLong:
      return error_response("431 Request Header Fields Too Large", "Header line too long");
    case http::HeadResult::Kind::Ok:
      break;
  }
  const http::RequestHead& h = head.head;
  if (!passes_gate(h, listening_port))
    return error_response("403 Forbidden", "Forbidden origin or host");
  if (h.method == "OPTIONS") {
    Response r = error_response("405 Method Not Allowed", "Method not allowed");
    r.extra_headers = "Allow: GET, POST, DELETE\r\n";
    return r;
  }
  if (!ctx.mcp_enabled->load())
    return error_response("403 Forbidden", "MCP server is disabled in Purrlin settings");

  if (h.method == "GET" && (h.path == "/health" || h.path == "/")) {
    return json_response("200 OK", json::Value{{"ok", true},
                                               {"name", SERVER_NAME},
                                               {"version", APP_VERSION},
                                               {"mcpEndpoint", "/mcp"},
                                               {"hookEndpoint", "/hook"},
                                               {"agentEventEndpoint", "/agent/event"}});
  }
  if (h.method == "GET" && h.path == "/mcp") {
    Response r = error_response("405 Method Not Allowed", "Use POST /mcp for JSON-RPC requests");
    r.extra_headers = "Allow: POST, DELETE\r\n";
    return r;
  }
  if (h.method == "DELETE" && h.path == "/mcp")
    return Response{"204 No Content", "text/plain", {}, {}};
  if (h.method == "POST" && (h.path == "/hook" || h.path == "/agent/event"))
    return hook_route(reader, h, ctx);
  if (h.method == "POST" && (h.path == "/mcp" || h.path == "/")) return mcp_route(reader, h, ctx);
  return error_response("404 Not Found",
                        "Not found. Use POST /mcp, POST /hook, POST /agent/event, or GET /health");
}

// ---- the listener ----

namespace {

// Reads the request and writes the answer on one connection.
void handle_connection(const ServerContext& context, uint16_t port, net::Connection& self) {
  using clock = std::chrono::steady_clock;
  // Read through a duplicate handle, answer through the first one.
  net::Fd reading(::fcntl(self.fd, F_DUPFD_CLOEXEC, 0));
  if (!reading.valid()) return;
  http::BufferedReader reader =
      net::deadline_reader(self, reading.get(), clock::now() + REQUEST_DEADLINE);
  std::optional<Response> response;
  try {
    response = handle_request(reader, context, port);
  } catch (const std::exception&) {
    return;  // out of memory, say: this request fails, the server goes on
  }
  if (!response) return;
  std::string bytes = http::format_response(response->status, response->content_type,
                                            response->extra_headers, response->body);
  response.reset();
  net::write_by(self, bytes, clock::now() + WRITE_DEADLINE);
}

}  // namespace

McpHttpServer::McpHttpServer(std::unique_ptr<net::SlotServer> server)
    : server_(std::move(server)) {}

McpHttpServer::~McpHttpServer() = default;

std::unique_ptr<McpHttpServer> McpHttpServer::bind(uint16_t port, ServerContext context) {
  // The port is known only once bound; the handler reads it through this cell.
  auto bound = std::make_shared<std::atomic<uint16_t>>(0);
  auto ctx = std::make_shared<const ServerContext>(std::move(context));
  auto server = net::SlotServer::bind(port, MAX_CONNECTIONS, [ctx, bound](net::Connection& c) {
    handle_connection(*ctx, bound->load(), c);
  });
  if (!server) return nullptr;
  bound->store(server->port());
  return std::unique_ptr<McpHttpServer>(new McpHttpServer(std::move(server)));
}

uint16_t McpHttpServer::port() const {
  return server_->port();
}

void McpHttpServer::serve() {
  server_->serve();
}

void McpHttpServer::stop() {
  server_->stop();
}

size_t McpHttpServer::live_connections() const {
  return server_->live_connections();
}

void run_mcp_http_listener(uint16_t port, ServerContext context) {
  auto server = McpHttpServer::bind(port == 0 ? agent::DEFAULT_MCP_PORT : port, std::move(context));
  if (server) server->serve();
}

}  // namespace purrlin::mcp
