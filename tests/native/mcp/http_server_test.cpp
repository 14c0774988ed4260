#include "mcp/http_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <new>
#include <thread>

#include "core/loopback.h"

using namespace purrlin;
using namespace purrlin::mcp;

namespace {

constexpr uint16_t PORT = 27420;

struct Recorder {
  std::mutex lock;
  std::vector<agent::AgentCompanionEvent> events;
  std::vector<std::pair<std::string, std::string>> emitted;
};

struct Fixture {
  std::shared_ptr<Recorder> rec = std::make_shared<Recorder>();
  ServerContext ctx;
  Fixture() {
    auto rec_ = rec;
    agent::AgentEventOutlets outlets;
    outlets.emit_to_windows = [rec_](std::string_view n, std::string_view p) {
      std::lock_guard l(rec_->lock);
      rec_->emitted.emplace_back(n, p);
    };
    auto dispatch = agent::dispatching_sink(outlets);
    ctx.sink = [rec_, dispatch](agent::AgentCompanionEvent e) {
      {
        std::lock_guard l(rec_->lock);
        rec_->events.push_back(e);
      }
      dispatch(std::move(e));
    };
  }
  std::optional<Response> ask(const std::string& bytes, size_t chunk = 7) {
    auto r = http::memory_reader(bytes, chunk);
    return handle_request(r, ctx, PORT);
  }
};

std::string req(std::string_view method, std::string_view target, std::string_view headers,
                std::string_view body = "") {
  std::string s = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\n";
  s += headers;
  if (!body.empty()) s += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  s += "\r\n";
  s += body;
  return s;
}

const std::string HOST = "Host: 127.0.0.1:27420\r\n";
const std::string JSON_CT = "Content-Type: application/json\r\n";
const std::string FORBIDDEN = R"({"error":"Forbidden origin or host"})";
const std::string NOT_FOUND =
    R"({"error":"Not found. Use POST /mcp, POST /hook, POST /agent/event, or GET /health"})";
const std::string HEALTH =
    R"({"agentEventEndpoint":"/agent/event","hookEndpoint":"/hook","mcpEndpoint":"/mcp","name":"purrlin","ok":true,"version":"5.2.3"})";

}  // namespace

TEST(McpServer, GateAndRoutes) {
  struct Case {
    const char* name;
    std::string request;
    std::string status;
    std::string body;
    std::string extra = "";
  } cases[] = {
      {"health", req("GET", "/health", HOST), "200 OK", HEALTH},
      {"root", req("GET", "/?x=1", "host: LOCALHOST:27420\r\n"), "200 OK", HEALTH},
      {"ipv6 host", req("GET", "/", "Host: [::1]:27420\r\nSec-Fetch-Site: NONE\r\n"), "200 OK",
       HEALTH},
      {"empty origin", req("GET", "/health", HOST + "Origin:\r\n"), "403 Forbidden", FORBIDDEN},
      {"origin", req("GET", "/health", HOST + "Origin: http://127.0.0.1:27420\r\n"),
       "403 Forbidden", FORBIDDEN},
      {"other port", req("GET", "/health", "Host: localhost:8080\r\n"), "403 Forbidden", FORBIDDEN},
      {"no port", req("GET", "/health", "Host: localhost\r\n"), "403 Forbidden", FORBIDDEN},
      {"no host", req("GET", "/health", ""), "403 Forbidden", FORBIDDEN},
      {"two hosts", req("GET", "/health", HOST + HOST), "403 Forbidden", FORBIDDEN},
      {"foreign host", req("GET", "/health", "Host: evil.example:27420\r\n"), "403 Forbidden",
       FORBIDDEN},
      {"same-origin fetch", req("GET", "/health", HOST + "Sec-Fetch-Site: same-origin\r\n"),
       "403 Forbidden", FORBIDDEN},
      {"cross-site fetch", req("GET", "/health", HOST + "Sec-Fetch-Site: cross-site\r\n"),
       "403 Forbidden", FORBIDDEN},
      // Forms a lenient reader would let through.
      {"bracketed ipv4 host", req("GET", "/health", "Host: [127.0.0.1]:27420\r\n"), "403 Forbidden",
       FORBIDDEN},
      {"space before a host colon", req("GET", "/health", "Host : evil.example:27420\r\n" + HOST),
       "403 Forbidden", FORBIDDEN},
      {"space before an origin colon",
       req("GET", "/health", HOST + "Origin : http://evil.example\r\n"), "403 Forbidden",
       FORBIDDEN},
      {"two fetch sites",
       req("GET", "/health", HOST + "Sec-Fetch-Site: cross-site\r\nSec-Fetch-Site: none\r\n"),
       "403 Forbidden", FORBIDDEN},
      {"options", req("OPTIONS", "/anything", HOST), "405 Method Not Allowed",
       R"({"error":"Method not allowed"})", "Allow: GET, POST, DELETE\r\n"},
      {"get mcp", req("GET", "/mcp", HOST), "405 Method Not Allowed",
       R"({"error":"Use POST /mcp for JSON-RPC requests"})", "Allow: POST, DELETE\r\n"},
      {"delete mcp", req("DELETE", "/mcp", HOST), "204 No Content", ""},
      {"head health", req("HEAD", "/health", HOST), "404 Not Found", NOT_FOUND},
      {"get hook", req("GET", "/hook", HOST), "404 Not Found", NOT_FOUND},
      {"put", req("PUT", "/mcp", HOST), "404 Not Found", NOT_FOUND},
      {"hook text/plain", req("POST", "/hook", HOST + "Content-Type: text/plain\r\n", "{}"),
       "415 Unsupported Media Type", R"({"error":"Content-Type must be application/json"})"},
      {"hook no type", req("POST", "/hook", HOST, "{}"), "415 Unsupported Media Type",
       R"({"error":"Content-Type must be application/json"})"},
      {"hook too large", req("POST", "/hook", HOST + JSON_CT + "Content-Length: 524289\r\n"),
       "413 Payload Too Large", R"({"error":"Payload too large"})"},
      {"mcp too large", req("POST", "/mcp", HOST + JSON_CT + "Content-Length: 2097153\r\n"),
       "413 Payload Too Large", R"({"error":"Payload too large"})"},
      {"hook bad json", req("POST", "/hook", HOST + JSON_CT, "{nope"), "400 Bad Request", ""},
      {"mcp empty body", req("POST", "/mcp", HOST + JSON_CT), "400 Bad Request", ""},
      {"mcp notification",
       req("POST", "/mcp", HOST + JSON_CT,
           R"({"jsonrpc":"2.0","method":"notifications/initialized"})"),
       "202 Accepted", ""},
      {"mcp empty batch", req("POST", "/", HOST + JSON_CT, "[]"), "202 Accepted", ""},
      {"mcp batch",
       req("POST", "/mcp", HOST + JSON_CT,
           R"([{"jsonrpc":"2.0","id":1,"method":"x"},{"method":"y"}])"),
       "200 OK",
       R"([{"error":{"code":-32601,"message":"Method not found: x"},"id":1,"jsonrpc":"2.0"}])"},
  };
  for (const auto& c : cases) {
    Fixture f;
    auto r = f.ask(c.request);
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->status, c.status) << c.name;
    if (!c.body.empty()) {
      EXPECT_EQ(r->body, c.body) << c.name;
    }
    EXPECT_EQ(r->extra_headers, c.extra) << c.name;
  }
}

TEST(McpServer, ContentTypesAndErrorBodies) {
  Fixture f;
  EXPECT_EQ(f.ask(req("GET", "/health", HOST))->content_type, "application/json; charset=utf-8");
  EXPECT_EQ(f.ask(req("DELETE", "/mcp", HOST))->content_type, "text/plain");
  EXPECT_EQ(
      f.ask(req("POST", "/hook", HOST + JSON_CT + "Content-Length: 524289\r\n"))->content_type,
      "application/json");
  auto accepted = f.ask(req("POST", "/mcp", HOST + JSON_CT, "[]"));
  EXPECT_EQ(accepted->content_type, "application/json");
  EXPECT_EQ(accepted->body, "");

  auto bad = json::Value::parse(f.ask(req("POST", "/hook", HOST + JSON_CT, "{nope"))->body);
  EXPECT_TRUE(bad["error"].get<std::string>().starts_with("Invalid JSON: "));
  EXPECT_EQ(bad["ok"], false);
  auto rpc = json::Value::parse(f.ask(req("POST", "/mcp", HOST + JSON_CT))->body);
  EXPECT_EQ(rpc["error"]["code"], -32700);
  EXPECT_TRUE(rpc["error"]["message"].get<std::string>().starts_with("Parse error: "));
  EXPECT_TRUE(rpc["id"].is_null());
}

TEST(McpServer, DisabledSwitch) {
  Fixture f;
  f.ctx.mcp_enabled->store(false);
  const std::string off = R"({"error":"MCP server is disabled in Purrlin settings"})";
  EXPECT_EQ(f.ask(req("GET", "/health", HOST))->body, off);
  EXPECT_EQ(f.ask(req("POST", "/hook", HOST + JSON_CT, R"({"text":"x"})"))->body, off);
  EXPECT_EQ(f.ask(req("OPTIONS", "/health", HOST))->status, "405 Method Not Allowed");
  EXPECT_EQ(f.ask(req("GET", "/health", "Host: localhost:1\r\n"))->body, FORBIDDEN);
  EXPECT_TRUE(f.rec->events.empty());
}

TEST(McpServer, HeadLimitsAndDroppedRequests) {
  Fixture f;
  std::string head = "GET /health HTTP/1.1\r\n" + HOST;
  for (int i = 0; i < 62; ++i) head += "X-A: 1\r\n";
  EXPECT_EQ(f.ask(head + "\r\n")->status, "200 OK");
  EXPECT_EQ(f.ask(head + "X-A: 1\r\n\r\n")->body, R"({"error":"Too many headers"})");
  EXPECT_EQ(f.ask("GET / HTTP/1.1\r\nX: " + std::string(8190, 'a') + "\r\n\r\n")->body,
            R"({"error":"Header line too long"})");
  // Closed without an answer: long request line, nothing sent, a body cut short, a bad chunk.
  EXPECT_FALSE(f.ask("GET /" + std::string(8200, 'a') + " HTTP/1.1\r\n\r\n"));
  EXPECT_FALSE(f.ask(""));
  EXPECT_FALSE(f.ask("POST /hook HTTP/1.1\r\n" + HOST + JSON_CT + "Content-Length: 10\r\n\r\n{}"));
  EXPECT_FALSE(f.ask("POST /hook HTTP/1.1\r\n" + HOST + JSON_CT +
                     "Transfer-Encoding: chunked\r\n\r\nzz\r\n"));
}

TEST(McpServer, HookRoutes) {
  struct Case {
    const char* name;
    std::string request;
    std::string answer;  // without the time stamp
  } cases[] = {
      {"hints from the query", req("POST", "/hook?source=Codex&event=Stop", HOST + JSON_CT),
       R"({"dispatched":true,"event":{"autoType":false,"kind":"status","sound":true,"source":"Codex","status":"done","text":"任务完成！","ttlMs":6500},"ok":true})"},
      {"query values are not decoded",
       req("POST", "/hook?source=A%20B&status=&status=idle&x", HOST + JSON_CT),
       R"({"dispatched":true,"event":{"autoType":false,"kind":"status","sound":false,"source":"A%20B","status":"idle","ttlMs":1500},"ok":true})"},
      {"chunked hook body",
       "POST /hook HTTP/1.1\r\n" + HOST + JSON_CT +
           "Transfer-Encoding: chunked\r\n\r\n6\r\n{\"text\r\n7\r\n\":\"hi\"}\r\n0\r\n\r\n",
       R"({"dispatched":true,"event":{"autoType":false,"kind":"bubble","source":"AI","text":"hi","ttlMs":5000},"ok":true})"},
      {"nothing to show", req("POST", "/hook", HOST + JSON_CT, "{}"),
       R"({"dispatched":false,"event":null,"ok":true})"},
      {"posted record normalised",
       req("POST", "/agent/event?session=q", HOST + JSON_CT,
           R"({"kind":" STATUS ","status":"Working","source":"  Claude  Code ","ttlMs":10,"usage":{"input_tokens":4},"text":")" +
               std::string(80, 'x') + R"("})"),
       R"({"dispatched":true,"event":{"inputTokens":4,"kind":"status","session":"q","source":"Claude Code","status":"working","text":")" +
           std::string(71, 'x') + R"(…","ttlMs":1000},"ok":true})"},
      {"posted texts cleaned for the screen",
       req("POST", "/agent/event", HOST + JSON_CT,
           R"({"kind":"bubble","source":"Cl\u200Baude","text":"ok\u202E\u2066 fine\u001b","tool":"\u200B"})"),
       R"({"dispatched":true,"event":{"kind":"bubble","source":"Claude","text":"ok fine"},"ok":true})"},
      {"posted sequence", req("POST", "/agent/event", HOST + JSON_CT, R"(["action",null,"Spin"])"),
       R"({"dispatched":true,"event":{"action":"dizzy","kind":"action"},"ok":true})"},
      {"unknown kind, no fallback",
       req("POST", "/agent/event", HOST + JSON_CT, R"({"kind":"other","text":"x"})"),
       R"({"dispatched":false,"event":null,"ok":true})"},
      {"no kind falls back to the normaliser",
       req("POST", "/agent/event?source=Claude", HOST + JSON_CT, R"({"hook_event_name":"Stop"})"),
       R"({"dispatched":true,"event":{"autoType":false,"kind":"status","sound":true,"source":"Claude","status":"done","text":"任务完成！","ttlMs":6500},"ok":true})"},
  };
  for (const auto& c : cases) {
    Fixture f;
    auto r = f.ask(c.request, 3);
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->status, "200 OK") << c.name;
    auto answer = json::Value::parse(r->body);
    bool dispatched = answer["dispatched"];
    if (dispatched) {
      EXPECT_GT(answer["event"]["ts"].get<uint64_t>(), 0u) << c.name;
      answer["event"].erase("ts");
    }
    EXPECT_EQ(answer, json::Value::parse(c.answer)) << c.name;
    ASSERT_EQ(f.rec->emitted.size(), dispatched ? 1u : 0u) << c.name;
    if (dispatched) {
      EXPECT_EQ(f.rec->emitted[0].first, "nilo-agent-event");
      EXPECT_EQ(f.rec->emitted[0].second, agent::agent_event_json_text(f.rec->events[0]));
    }
  }
  // A posted time stamp is kept.
  Fixture f;
  f.ask(req("POST", "/agent/event", HOST + JSON_CT, R"({"kind":"bubble","ts":42})"));
  ASSERT_EQ(f.rec->events.size(), 1u);
  EXPECT_EQ(f.rec->events[0].ts, 42u);
}

namespace {
// One request and its answer; with `patience`, a client that gives up when the answer is late.
std::string exchange(uint16_t port, std::string_view bytes,
                     std::chrono::milliseconds patience = std::chrono::milliseconds(0)) {
  net::Fd c = net::connect_loopback(port, std::chrono::milliseconds(1000));
  EXPECT_TRUE(c.valid());
  net::set_timeouts(c.get(), patience, patience);
  net::write_all(c.get(), bytes);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::recv(c.get(), buf, sizeof buf, 0)) > 0;) out.append(buf, n);
  return out;
}
}  // namespace

TEST(McpServerSockets, ServesSlowClientsAndCapsConnections) {
  Fixture f;
  auto server = McpHttpServer::bind(0, f.ctx);
  ASSERT_TRUE(server);
  std::thread serving([&] { server->serve(); });
  std::string host = "Host: 127.0.0.1:" + std::to_string(server->port()) + "\r\n";

  // A client that sends its request a few bytes at a time.
  {
    net::Fd c = net::connect_loopback(server->port(), std::chrono::milliseconds(1000));
    std::string request = req("POST", "/hook", host + JSON_CT, R"({"text":"slow"})");
    for (size_t i = 0; i < request.size(); i += 5) {
      net::write_all(c.get(), request.substr(i, 5));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::recv(c.get(), buf, sizeof buf, 0)) > 0;) out.append(buf, n);
    EXPECT_TRUE(out.starts_with("HTTP/1.1 200 OK\r\n")) << out;
    EXPECT_NE(out.find("\"dispatched\":true"), std::string::npos);
  }

  // 64 idle connections hold every slot; the 65th is answered and the oldest idle one dropped.
  std::vector<net::Fd> held;
  for (size_t i = 0; i < MAX_CONNECTIONS; ++i) {
    held.push_back(net::connect_loopback(server->port(), std::chrono::milliseconds(1000)));
    // One at a time, so that their order is the order they were accepted in.
    for (int k = 0; k < 200 && server->live_connections() <= i; ++k)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(server->live_connections(), MAX_CONNECTIONS);
  EXPECT_TRUE(exchange(server->port(), req("GET", "/health", host)).ends_with(HEALTH));
  char byte;
  EXPECT_EQ(::recv(held.front().get(), &byte, 1, 0), 0);  // closed by the server
  net::set_timeouts(held.back().get(), std::chrono::milliseconds(50), {});
  EXPECT_EQ(::recv(held.back().get(), &byte, 1, 0), -1);  // still open, waiting for its request
  held.clear();

  server->stop();
  serving.join();
}

namespace {

// A hostile local process: `count` connections that hold the server the way it asks.
enum class Attack { Trickle, Silent, Reconnect, NeverRead };

class Attacker {
 public:
  Attacker(uint16_t port, Attack kind, size_t count) : port_(port), kind_(kind) {
    for (size_t i = 0; i < count; ++i) open_one();
    thread_ = std::thread([this] { run(); });
  }
  ~Attacker() {
    stop_ = true;
    thread_.join();
  }

 private:
  void open_one() {
    net::Fd c;
    if (kind_ == Attack::NeverRead) {
      // A small receive buffer that is never emptied: the answer cannot be written whole.
      c = net::Fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
      int small = 4096;
      ::setsockopt(c.get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_port = htons(port_);
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::connect(c.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return;
      std::string host = "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n";
      // A whole batch of listings: more than the socket buffers hold.
      std::string batch = "[";
      for (size_t i = 0; i < MAX_BATCH_ITEMS; ++i)
        batch += std::string(i ? "," : "") + R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})";
      net::write_all(c.get(), req("POST", "/mcp", host + JSON_CT, batch + "]"));
    } else {
      c = net::connect_loopback(port_, std::chrono::milliseconds(1000));
      if (!c.valid()) return;
      if (kind_ != Attack::Silent) net::write_all(c.get(), "G");
    }
    fds_.push_back(std::move(c));
  }
  void run() {
    while (!stop_) {
      for (auto& c : fds_) {
        if (kind_ == Attack::Trickle || kind_ == Attack::Reconnect) {
          if (!net::write_all(c.get(), "E")) c.reset();
        }
        if (kind_ == Attack::Reconnect) {
          pollfd p{c.get(), POLLIN, 0};
          if (c.valid() && ::poll(&p, 1, 0) > 0) c.reset();  // dropped: come back at once
        }
      }
      if (kind_ == Attack::Reconnect) {
        size_t dropped = std::erase_if(fds_, [](const net::Fd& c) { return !c.valid(); });
        for (size_t i = 0; i < dropped; ++i) open_one();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  uint16_t port_;
  Attack kind_;
  std::vector<net::Fd> fds_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

// Slow, silent, reconnecting and non-reading clients holding every slot never lock a client out:
// each request is answered, typically within a second (the median, so that a loaded machine's
// stragglers do not count).
TEST(McpServerSockets, AnswersUnderAttack) {
  using Clock = std::chrono::steady_clock;
  Fixture f;
  auto server = McpHttpServer::bind(0, f.ctx);
  ASSERT_TRUE(server);
  std::thread serving([&] { server->serve(); });
  std::string host = "Host: 127.0.0.1:" + std::to_string(server->port()) + "\r\n";
  for (Attack kind : {Attack::Trickle, Attack::Silent, Attack::Reconnect, Attack::NeverRead}) {
    // The last attack's connections are closed, but the server may still count them: counted
    // now, they would pass for this attack's and leave before its own are taken in.
    for (int i = 0; i < 6000 && server->live_connections() > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(server->live_connections(), 0u) << "attack " << int(kind);
    Attacker attacker(server->port(), kind, MAX_CONNECTIONS);
    // Non-reading clients hold a slot only while the kernel's buffers cannot take their answer,
    // which a loaded machine's buffer tuning decides; the others always hold one.
    // Waits for the slots to fill, which a slowed process takes long to do.
    // Non-reading clients that never fill the slots are taken as settled once their count has
    // stood still for a second.
    size_t seen = 0;
    for (int i = 0, still = 0; i < 6000 && server->live_connections() < MAX_CONNECTIONS; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      size_t now = server->live_connections();
      still = now == seen ? still + 1 : 0;
      seen = now;
      if (kind == Attack::NeverRead && still >= 200) break;
    }
    if (kind != Attack::NeverRead) {
      EXPECT_EQ(server->live_connections(), MAX_CONNECTIONS) << "attack " << int(kind);
    }
    std::vector<Clock::duration> waits;
    for (int i = 0; i < 10; ++i) {
      auto asked = Clock::now();
      bool answered =
          exchange(server->port(), req("GET", "/health", host), std::chrono::seconds(10))
              .ends_with(HEALTH);
      EXPECT_TRUE(answered) << "attack " << int(kind) << ", request " << i;
      if (answered) waits.push_back(Clock::now() - asked);
    }
    ASSERT_FALSE(waits.empty()) << "attack " << int(kind);
    std::ranges::nth_element(waits, waits.begin() + waits.size() / 2);
    auto median = waits[waits.size() / 2];
    EXPECT_LT(median, std::chrono::seconds(1))
        << "attack " << int(kind) << ": median answer after "
        << std::chrono::duration_cast<std::chrono::milliseconds>(median).count() << " ms";
  }
  server->stop();
  serving.join();
}

// An allocation failure while one request is served fails that request alone.
TEST(McpServer, OutOfMemoryFailsOneRequest) {
  Fixture f;
  f.ctx.handle_mcp = [](const json::Value& r) -> std::optional<json::Value> {
    if (r["method"] == "big") throw std::bad_alloc();
    return json::Value{{"id", r["id"]}, {"jsonrpc", "2.0"}, {"result", json::Value::object()}};
  };
  auto r = f.ask(
      req("POST", "/mcp", HOST + JSON_CT, R"([{"id":1,"method":"big"},{"id":2,"method":"ping"}])"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, R"([{"error":{"code":-32603,"message":"Internal error: out of memory"},)"
                     R"("id":1,"jsonrpc":"2.0"},{"id":2,"jsonrpc":"2.0","result":{}}])");
}

// Ids come back as they were written, in a batch and alone.
TEST(McpServer, IdsAreEchoedExactly) {
  Fixture f;
  auto one = f.ask(req("POST", "/mcp", HOST + JSON_CT,
                       R"({"jsonrpc":"2.0","id":18446744073709551617,"method":"nope"})"));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->body, R"({"error":{"code":-32601,"message":"Method not found: nope"},)"
                       R"("id":18446744073709551617,"jsonrpc":"2.0"})");
  auto batch =
      f.ask(req("POST", "/mcp", HOST + JSON_CT,
                R"([{"id":2.50,"method":"ping"},{"id":-18446744073709551617,"method":"ping"}])"));
  ASSERT_TRUE(batch);
  EXPECT_EQ(batch->body, R"([{"id":2.50,"jsonrpc":"2.0","result":{}},)"
                         R"({"id":-18446744073709551617,"jsonrpc":"2.0","result":{}}])");
}

// Batches are capped in items and in the size of their answers.
TEST(McpServer, BatchLimits) {
  Fixture f;
  auto batch = [](size_t n, std::string_view method) {
    std::string b = "[";
    for (size_t i = 0; i < n; ++i)
      b += (i ? "," : "") + std::string(R"({"jsonrpc":"2.0","id":)") + std::to_string(i) +
           R"(,"method":")" + std::string(method) + "\"}";
    return b + "]";
  };
  auto full = f.ask(req("POST", "/mcp", HOST + JSON_CT, batch(MAX_BATCH_ITEMS, "tools/list")));
  ASSERT_TRUE(full);
  EXPECT_EQ(json::Value::parse(full->body).size(), MAX_BATCH_ITEMS);
  EXPECT_LE(full->body.size(), MAX_REPLY_BYTES);
  auto over = f.ask(req("POST", "/mcp", HOST + JSON_CT, batch(MAX_BATCH_ITEMS + 1, "ping")));
  ASSERT_TRUE(over);
  EXPECT_EQ(over->body, R"({"error":{"code":-32600,"message":"Invalid Request: a batch holds )"
                        R"(at most 64 requests"},"id":null,"jsonrpc":"2.0"})");

  // Answers past the reply cap are errors, and the requests behind them are not run.
  int ran = 0;
  f.ctx.handle_mcp = [&](const json::Value& r) -> std::optional<json::Value> {
    ++ran;
    return json::Value{{"id", r["id"]}, {"result", std::string(MAX_REPLY_BYTES / 3, 'x')}};
  };
  auto capped = f.ask(req("POST", "/mcp", HOST + JSON_CT, batch(5, "ping")));
  ASSERT_TRUE(capped);
  auto answers = json::Value::parse(capped->body);
  ASSERT_EQ(answers.size(), 5u);
  EXPECT_EQ(ran, 3);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(answers[i]["id"], i);
    EXPECT_EQ(answers[i].contains("error"), i >= 2) << i;
  }
}

// With its address space limited, the server answers the largest batch it accepts, refuses a
// larger one, and goes on serving.
TEST(McpServerSockets, SurvivesTheLargestBatchWithLimitedMemory) {
  Fixture f;
  auto server = McpHttpServer::bind(0, f.ctx);
  ASSERT_TRUE(server);
  pid_t child = ::fork();
  if (child == 0) {
    std::ifstream status("/proc/self/status");
    size_t vm_kb = 0;
    for (std::string line; std::getline(status, line);)
      if (line.starts_with("VmSize:")) vm_kb = std::stoul(line.substr(7));
    rlim_t limit = (vm_kb << 10) + (512ull << 20);
    rlimit lim{limit, limit};
    ::setrlimit(RLIMIT_AS, &lim);
    server->serve();
    ::_exit(0);
  }
  ASSERT_GT(child, 0);
  std::string host = "Host: 127.0.0.1:" + std::to_string(server->port()) + "\r\n";
  const std::string pad(MCP_BODY_LIMIT / MAX_BATCH_ITEMS - 100, 'p');
  std::string largest = "[", flood = "[";
  for (size_t i = 0; i < MAX_BATCH_ITEMS; ++i)
    largest += (i ? "," : "") + std::string(R"({"jsonrpc":"2.0","id":1,"method":"tools/list",)") +
               R"("params":{"pad":")" + pad + "\"}}";
  while (flood.size() < MCP_BODY_LIMIT - 100) flood += R"({"id":1,"method":"tools/list"},)";
  flood.back() = ']';
  largest += "]";
  ASSERT_LE(largest.size(), MCP_BODY_LIMIT);
  auto answer = exchange(server->port(), req("POST", "/mcp", host + JSON_CT, largest));
  ASSERT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer.substr(0, 200);
  EXPECT_EQ(json::Value::parse(answer.substr(answer.find("\r\n\r\n") + 4)).size(), MAX_BATCH_ITEMS);
  answer = exchange(server->port(), req("POST", "/mcp", host + JSON_CT, flood));
  EXPECT_NE(answer.find("\"code\":-32600"), std::string::npos) << answer.substr(0, 200);
  EXPECT_TRUE(exchange(server->port(), req("GET", "/health", host)).ends_with(HEALTH));
  ::kill(child, SIGKILL);
  int st = 0;
  ::waitpid(child, &st, 0);
  EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL);  // it was still running
}
