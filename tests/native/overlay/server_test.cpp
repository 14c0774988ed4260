#include "overlay/server.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <thread>

#include "core/loopback.h"
#include "overlay/obs_http.h"

using namespace purrlin;
using namespace purrlin::overlay;
using namespace std::chrono_literals;

namespace {

const std::string PAGE = "<!doctype html><html><head><title>o</title></head><body></body></html>";

uint16_t free_port() {
  net::Fd fd = net::listen_loopback(0);
  return net::local_port(fd.get());
}

struct Seen {
  std::mutex m;
  std::vector<std::string> skin_ids;
};

ObsSources test_sources(std::shared_ptr<Seen> seen, std::optional<std::string> model = {}) {
  ObsSources s;
  s.snapshot = [] {
    SnapshotParts p;
    p.settings = json::Value{{"obsEnabled", true}};
    p.resolved_locale = "en-US";
    return p;
  };
  s.file = [](std::string_view path) -> std::optional<ServedFile> {
    if (path == "obs.html") return ServedFile{PAGE, "text/html"};
    if (path == "assets/x.js") return ServedFile{"x()", "text/javascript"};
    if (path == "index.html") return ServedFile{"<p>", "text/html"};
    return std::nullopt;
  };
  s.skin_assets = [seen](const std::string& id) {
    std::lock_guard l(seen->m);
    seen->skin_ids.push_back(id);
    return std::string(R"({"id":")") + id + "\"}";
  };
  s.accessory_spec = [](const std::string& id) -> std::optional<std::string> {
    if (id == "hat") return R"({"slot":"head"})";
    return std::nullopt;
  };
  s.whale_model = [model] { return model; };
  return s;
}

net::Fd connect_to(uint16_t port) {
  net::Fd fd = net::connect_loopback(port, 1000ms);
  if (fd.valid()) net::set_timeouts(fd.get(), 5000ms, 5000ms);
  return fd;
}

std::string read_all(int fd) {
  std::string out;
  char buf[4096];
  while (true) {
    long n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    out.append(buf, size_t(n));
  }
  return out;
}

// Reads until `needle` has arrived (or the read times out).
std::string read_until(int fd, std::string& got, std::string_view needle) {
  char buf[4096];
  while (got.find(needle) == std::string::npos) {
    long n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    got.append(buf, size_t(n));
  }
  return got;
}

std::string host(uint16_t port) {
  return "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
}

struct Server {
  std::shared_ptr<Seen> seen = std::make_shared<Seen>();
  std::atomic<uint32_t> count{0};
  std::shared_ptr<Broadcaster> b = std::make_shared<Broadcaster>(count);
  ObsServer server;
  uint16_t port;
  explicit Server(std::optional<std::string> model = {})
      : server(b, test_sources(seen, std::move(model))), port(free_port()) {
    server.start(true, port);
  }
  ~Server() {
    server.stop();
    // Stream workers count themselves out after the stop, on their own threads: `count` must
    // outlive them.
    for (int i = 0; i < 10000 && count.load() > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::string ask(const std::string& request) {
    net::Fd fd = connect_to(port);
    if (!fd.valid()) return "<no connection>";
    net::write_all(fd.get(), request);
    return read_all(fd.get());
  }
  std::string get(const std::string& target, const std::string& headers = "") {
    return ask("GET " + target + " HTTP/1.1\r\n" + host(port) + headers + "\r\n");
  }
  std::string token() {
    std::string page = get("/obs");
    auto at = page.find("content=\"");
    if (at == std::string::npos) return "";
    return page.substr(at + 9, 32);
  }
};

std::string status_line(const std::string& reply) {
  return reply.substr(0, reply.find("\r\n"));
}
std::string body_of(const std::string& reply) {
  auto at = reply.find("\r\n\r\n");
  return at == std::string::npos ? "" : reply.substr(at + 4);
}
bool has_header(const std::string& reply, const std::string& line) {
  return reply.substr(0, reply.find("\r\n\r\n")).find(line + "\r\n") != std::string::npos;
}

}  // namespace

TEST(ObsServerRoutes, PageCarriesTheTokenAndThePolicy) {
  Server s;
  std::string r = s.get("/obs");
  EXPECT_EQ(status_line(r), "HTTP/1.1 200 OK");
  std::string token = s.token();
  ASSERT_EQ(token.size(), 32u);
  EXPECT_EQ(body_of(r), "<!doctype html><html><head>\n<meta name=\"nilo-obs-token\" content=\"" +
                            token + "\" /><title>o</title></head><body></body></html>");
  EXPECT_TRUE(has_header(r, "Content-Security-Policy: " + std::string(PAGE_CSP)));
  EXPECT_TRUE(has_header(r, "Cache-Control: no-store"));
  EXPECT_TRUE(has_header(r, "X-Frame-Options: DENY"));
  // The token is the run's: a second page shows the same one.
  EXPECT_EQ(s.token(), token);
}

TEST(ObsServerRoutes, TableOfAnswers) {
  std::string glb("glTF\x02\x00\x00\x00", 8);
  glb.resize(64, '\x01');
  Server s(glb);
  std::string t = s.token();
  ASSERT_FALSE(t.empty());
  std::string th = "x-nilo-obs-token: " + t + "\r\n";
  struct Case {
    std::string target, headers, status, body;
  } cases[] = {
      {"/obs/state", "", "403 Forbidden", "Forbidden"},
      {"/obs/state", "x-nilo-obs-token: 0123456789abcdef0123456789abcdef\r\n", "403 Forbidden",
       "Forbidden"},
      {"/obs/state?token=" + t, "", "200 OK", ""},
      {"/obs/state", th, "200 OK", ""},
      {"/obs/events/", th, "404 Not Found", "Not Found"},
      {"/obs/wardrobe-accessory/hat", "", "403 Forbidden", "Forbidden"},
      {"/obs/wardrobe-accessory/a..b", "", "403 Forbidden", "Forbidden"},
      {"/obs/wardrobe-accessory/a..b", th, "400 Bad Request", "Invalid accessory ID"},
      {"/obs/wardrobe-accessory/hat", th, "200 OK", R"({"slot":"head"})"},
      {"/obs/wardrobe-accessory/cap", th, "404 Not Found", "Not Found"},
      {"/obs/wardrobe-skin-assets/x:y", th, "400 Bad Request", "Invalid skin ID"},
      {"/obs/wardrobe-skin-assets/community%3Aabc-1", th, "200 OK", R"({"id":"community:abc-1"})"},
      {"/obs/models/blue-fat-fish.glb", th, "200 OK", glb},
      {"/obs/models/blue-fat-fish.glb", "", "403 Forbidden", "Forbidden"},
      {"/assets/x.js", "", "200 OK", "x()"},
      {"/index.html", "", "200 OK", "<p>"},
      {"/assets/../obs.html", "", "400 Bad Request", "Invalid path"},
      {"/a%2fb", "", "400 Bad Request", "Invalid path"},
      {"/\xC2\x85x", "", "400 Bad Request", "Invalid path"},  // U+0085 is no word break
      {"/missing.js", "", "404 Not Found", "Not Found"},
  };
  for (const auto& c : cases) {
    std::string r = s.get(c.target, c.headers);
    EXPECT_EQ(status_line(r), "HTTP/1.1 " + c.status) << c.target;
    if (!c.body.empty()) {
      EXPECT_EQ(body_of(r), c.body) << c.target;
    }
  }
  {
    std::lock_guard l(s.seen->m);
    EXPECT_EQ(s.seen->skin_ids, std::vector<std::string>{"community:abc-1"});
  }
  EXPECT_TRUE(has_header(s.get("/assets/x.js"), "Cache-Control: public, max-age=3600"));
  EXPECT_TRUE(has_header(s.get("/index.html"), "Cache-Control: no-store"));
  auto state = json::Value::parse(body_of(s.get("/obs/state", th)));
  std::vector<std::string> keys;
  for (auto& [k, v] : state.items()) keys.push_back(k);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"cats", "gameActive", "gamepadActive", "privacy",
                                      "resolvedLocale", "settings", "tabletActive", "wardrobe"}));
  EXPECT_EQ(state["resolvedLocale"], "en-US");
}

TEST(ObsServerRoutes, GateMethodsAndHeadLimits) {
  Server s;
  std::string p = std::to_string(s.port);
  struct Case {
    std::string request, status;
  } cases[] = {
      {"GET /obs HTTP/1.1\r\nHost: localhost:" + p + "\r\n\r\n", "200 OK"},
      {"GET /obs HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "403 Forbidden"},
      {"GET /obs HTTP/1.1\r\nHost: evil.example:" + p + "\r\n\r\n", "403 Forbidden"},
      {"GET /obs HTTP/1.1\r\nHost: 127.0.0.1:" + p + "\r\nHost: 127.0.0.1:" + p + "\r\n\r\n",
       "403 Forbidden"},
      {"GET /obs HTTP/1.1\r\n" + host(s.port) + "Origin: http://evil.example\r\n\r\n",
       "403 Forbidden"},
      {"GET /obs HTTP/1.1\r\n" + host(s.port) + "Sec-Fetch-Site: cross-site\r\n\r\n",
       "403 Forbidden"},
      // Forms a lenient reader would let through.
      {"GET /obs HTTP/1.1\r\nHost: [127.0.0.1]:" + p + "\r\n\r\n", "403 Forbidden"},
      {"GET /obs HTTP/1.1\r\nHost : evil.example:" + p + "\r\n" + host(s.port) + "\r\n",
       "403 Forbidden"},
      {"GET /obs HTTP/1.1\r\n" + host(s.port) + "Origin : http://evil.example\r\n\r\n",
       "403 Forbidden"},
      {"GET /obs HTTP/1.1\r\n" + host(s.port) +
           "Sec-Fetch-Site: cross-site\r\nSec-Fetch-Site: same-origin\r\n\r\n",
       "403 Forbidden"},
      {"GET /obs HTTP/1.1\r\n" + host(s.port) +
           "Origin: http://evil.example\r\nOrigin: http://127.0.0.1:" + p + "\r\n\r\n",
       "403 Forbidden"},
      {"POST /obs HTTP/1.1\r\n" + host(s.port) + "\r\n", "405 Method Not Allowed"},
      {"get /obs HTTP/1.1\r\n" + host(s.port) + "\r\n", "405 Method Not Allowed"},
      {"GET /obs HTTP/1.1\r\n" + host(s.port) + "X-Long: " + std::string(8300, 'a') + "\r\n\r\n",
       "431 Request Header Fields Too Large"},
  };
  for (const auto& c : cases) EXPECT_EQ(status_line(s.ask(c.request)), "HTTP/1.1 " + c.status);

  std::string many = "GET /obs HTTP/1.1\r\n" + host(s.port);
  for (int i = 0; i < 70; ++i) many += "X-" + std::to_string(i) + ": 1\r\n";
  std::string r = s.ask(many + "\r\n");
  EXPECT_EQ(status_line(r), "HTTP/1.1 431 Request Header Fields Too Large");
  EXPECT_EQ(body_of(r), "Too Many Headers");
  EXPECT_TRUE(
      has_header(s.ask("PUT /obs HTTP/1.1\r\n" + host(s.port) + "\r\n"), "Allow: GET, HEAD"));
  // An over-long request line is dropped without an answer.
  EXPECT_EQ(s.ask("GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n" + host(s.port) + "\r\n"), "");
}

TEST(ObsServerRoutes, HeadAnswersCarryNoBody) {
  Server s;
  std::string th = "x-nilo-obs-token: " + s.token() + "\r\n";
  auto head = [&](const std::string& target, const std::string& h) {
    return s.ask("HEAD " + target + " HTTP/1.1\r\n" + host(s.port) + h + "\r\n");
  };
  std::string state = head("/obs/state", th);
  std::string full = body_of(s.get("/obs/state", th));
  EXPECT_EQ(body_of(state), "");
  EXPECT_TRUE(has_header(state, "Content-Length: " + std::to_string(full.size())));
  std::string events = head("/obs/events", th);
  EXPECT_EQ(status_line(events), "HTTP/1.1 200 OK");
  EXPECT_TRUE(has_header(events, "Content-Length: 0"));
  EXPECT_EQ(body_of(events), "");
  EXPECT_EQ(body_of(head("/obs/state", "")), "");  // a refusal to HEAD has no body either
  EXPECT_EQ(body_of(head("/obs", "")), "");
}

TEST(ObsServerStream, StateFirstThenLiveEventsToEveryClient) {
  Server s;
  std::string target = "/obs/events?token=" + s.token();
  std::vector<net::Fd> clients;
  std::vector<std::string> got(3);
  for (int i = 0; i < 3; ++i) {
    clients.push_back(connect_to(s.port));
    net::write_all(clients.back().get(), "GET " + target + " HTTP/1.1\r\n" + host(s.port) + "\r\n");
    read_until(clients.back().get(), got[i], "\n\n");
  }
  while (s.b->streams() < 3) std::this_thread::sleep_for(1ms);
  s.b->broadcast("agentEvent", "{\"kind\":\"status\"}");
  for (int i = 0; i < 3; ++i) {
    read_until(clients[i].get(), got[i], "event: agentEvent");
    EXPECT_TRUE(got[i].starts_with(SSE_HEAD)) << got[i];
    std::string rest = got[i].substr(SSE_HEAD.size());
    EXPECT_TRUE(rest.starts_with("event: state\ndata: {\"cats\":[]")) << rest;
    EXPECT_NE(rest.find("event: agentEvent\ndata: {\"kind\":\"status\"}\n\n"), std::string::npos);
  }
}

TEST(ObsServerStream, SixteenStreamsAtMostAndAStalledOneHoldsNobody) {
  Server s;
  std::string req = "GET /obs/events?token=" + s.token() + " HTTP/1.1\r\n" + host(s.port) + "\r\n";
  std::vector<net::Fd> clients;
  for (size_t i = 0; i < MAX_OBS_STREAMS; ++i) {
    clients.push_back(connect_to(s.port));
    net::write_all(clients.back().get(), req);
    std::string head;
    read_until(clients.back().get(), head, "\n\n");
  }
  while (s.b->streams() < MAX_OBS_STREAMS) std::this_thread::sleep_for(1ms);
  std::string refused = s.ask(req);
  EXPECT_EQ(status_line(refused), "HTTP/1.1 503 Service Unavailable");
  EXPECT_EQ(body_of(refused), "Too Many OBS Clients");

  // Client 0 never reads again while far more than its socket holds is sent; the others take
  // every frame. Batches stay under the queue's size, so only the stalled client may miss any.
  const int BATCHES = 30, PER_BATCH = 100;
  std::string pad(4000, 'p');
  std::vector<std::atomic<int>> counts(clients.size());
  std::vector<std::thread> readers;
  for (size_t c = 1; c < clients.size(); ++c)
    readers.emplace_back([&, c] {
      std::string buf;
      char chunk[65536];
      size_t scanned = 0;
      while (counts[c].load() < BATCHES * PER_BATCH) {
        long n = ::recv(clients[c].get(), chunk, sizeof chunk, 0);
        if (n <= 0) return;
        buf.append(chunk, size_t(n));
        for (size_t at = buf.find("event: input", scanned); at != std::string::npos;
             at = buf.find("event: input", at + 1))
          counts[c].fetch_add(1);
        scanned = buf.size() >= 12 ? buf.size() - 11 : 0;
        if (buf.size() > 1 << 20) {  // keep the tail only
          buf.erase(0, scanned);
          scanned = 0;
        }
      }
    });
  bool all = true;
  for (int batch = 1; batch <= BATCHES && all; ++batch) {
    for (int i = 0; i < PER_BATCH; ++i) s.b->broadcast("input", pad);
    for (size_t c = 1; c < clients.size(); ++c) {
      for (int k = 0; k < 2000 && counts[c].load() < batch * PER_BATCH; ++k)
        std::this_thread::sleep_for(5ms);
      if (counts[c].load() < batch * PER_BATCH) all = false;
    }
  }
  EXPECT_TRUE(all);
  for (auto& r : readers) r.join();
  for (size_t c = 1; c < clients.size(); ++c)
    EXPECT_EQ(counts[c].load(), BATCHES * PER_BATCH) << "client " << c;

  // When one stream ends, a new one is taken.
  clients.pop_back();
  while (s.b->streams() >= MAX_OBS_STREAMS) {
    s.b->broadcast("input", "{}");  // a write to the closed peer ends its stream
    std::this_thread::sleep_for(5ms);
  }
  net::Fd again = connect_to(s.port);
  net::write_all(again.get(), req);
  std::string head;
  read_until(again.get(), head, "event: state");
  EXPECT_TRUE(head.starts_with(SSE_HEAD));
}

TEST(ObsServerStream, ClientsThatNeverReadLoseTheirSlots) {
  Server s;
  std::string req = "GET /obs/events?token=" + s.token() + " HTTP/1.1\r\n" + host(s.port) + "\r\n";
  std::vector<net::Fd> silent;
  for (size_t i = 0; i < MAX_OBS_STREAMS; ++i) {
    silent.push_back(net::connect_loopback(s.port, 1000ms));
    int small = 4096;  // a client whose window closes after a few frames
    ::setsockopt(silent.back().get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    net::write_all(silent.back().get(), req);
  }
  while (s.b->streams() < MAX_OBS_STREAMS) std::this_thread::sleep_for(1ms);
  // More than the clients' windows, less than the sockets hold: every write succeeds and what
  // the clients leave unread waits in the sockets.
  for (int i = 0; i < 16; ++i) s.b->broadcast("input", std::string(4000, 'p'));

  // Broadcasting has stopped; the silent streams go and a new client is served.
  auto deadline = std::chrono::steady_clock::now() + 60s;
  while (s.b->streams() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(s.b->streams(), 0u);
  net::Fd fresh = connect_to(s.port);
  net::write_all(fresh.get(), req);
  std::string head;
  read_until(fresh.get(), head, "event: state");
  EXPECT_TRUE(head.starts_with(SSE_HEAD)) << head.substr(0, 40);
}

TEST(ObsServerLifecycle, SamePortKeepsTheTokenOtherPortMakesANewOne) {
  Server s;
  std::string first = s.token();
  s.server.start(true, s.port);
  EXPECT_EQ(s.token(), first);

  net::Fd stream = connect_to(s.port);
  net::write_all(stream.get(),
                 "GET /obs/events?token=" + first + " HTTP/1.1\r\n" + host(s.port) + "\r\n");
  std::string got;
  read_until(stream.get(), got, "event: state");
  while (s.b->streams() < 1) std::this_thread::sleep_for(1ms);

  uint16_t old_port = s.port;
  s.port = free_port();
  s.server.start(true, s.port);
  EXPECT_EQ(s.server.status().port, s.port);
  std::string second = s.token();
  EXPECT_EQ(second.size(), 32u);
  EXPECT_NE(second, first);
  // The old run's stream ends and its port no longer answers.
  std::string rest = read_all(stream.get());
  EXPECT_EQ(rest.find("event:"), std::string::npos);
  EXPECT_FALSE(net::connect_loopback(old_port, 300ms).valid());

  s.server.start(false, s.port);
  EXPECT_FALSE(s.server.status().running);
  EXPECT_FALSE(net::connect_loopback(s.port, 300ms).valid());
  s.server.start(true, s.port);
  EXPECT_TRUE(s.server.status().running);
  EXPECT_NE(s.token(), second);
}

TEST(ObsServerLifecycle, ABusyPortLeavesItStoppedAndSaysSo) {
  net::Fd taken = net::listen_loopback(0);
  uint16_t port = net::local_port(taken.get());
  std::atomic<uint32_t> count{0};
  ObsServer server(std::make_shared<Broadcaster>(count), test_sources(std::make_shared<Seen>()));
  std::vector<ObsStatus> seen;
  server.on_status([&seen](const ObsStatus& st) { seen.push_back(st); });
  testing::internal::CaptureStderr();
  server.start(true, port);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "[Purrlin OBS] Failed to bind 127.0.0.1:" + std::to_string(port) + "\n");
  EXPECT_FALSE(server.status().running);
  EXPECT_EQ(server.status().problem, "bind");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(seen[0].running);
  taken.reset();
  server.start(true, port);
  EXPECT_TRUE(server.status().running);
  EXPECT_EQ(seen.size(), 2u);
}

TEST(ObsServerLifecycle, TheTokenIsNeverLogged) {
  testing::internal::CaptureStderr();
  std::string token;
  {
    Server s;
    token = s.token();
    s.get("/obs/state");
    s.get("/obs/state?token=" + token);
  }
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(token.size(), 32u);
  EXPECT_EQ(err.find(token), std::string::npos);
}

TEST(ObsServerLifecycle, SilentConnectionsMakeRoomForANewRequest) {
  Server s;
  std::vector<net::Fd> silent;
  for (size_t i = 0; i < MAX_OBS_CONNECTIONS; ++i) silent.push_back(connect_to(s.port));
  // Every slot holds a client that sends nothing; a real request still gets its answer, and the
  // oldest silent client is the one let go.
  std::string r = s.get("/obs");
  EXPECT_EQ(status_line(r), "HTTP/1.1 200 OK");
  EXPECT_EQ(read_all(silent.front().get()), "");
  pollfd p{silent.back().get(), POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 0), 0);  // the newest is still held open
}
