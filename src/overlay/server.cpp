#include "overlay/server.h"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <system_error>

#include "core/log.h"
#include "overlay/obs_http.h"

namespace purrlin::overlay {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds READ_DEADLINE{5000};
constexpr std::chrono::milliseconds WRITE_DEADLINE{5000};
constexpr std::chrono::milliseconds PING_EVERY{15000};
constexpr std::chrono::milliseconds CHECK_PEER_EVERY{1000};
// A stream whose client takes none of what was written to it for this long is closed: a client
// that does not read would otherwise hold its stream slot for good.
constexpr std::chrono::milliseconds STALL_LIMIT{5000};
constexpr std::string_view LOG_PREFIX = "[Purrlin OBS]";
constexpr std::string_view JSON_TYPE = "application/json; charset=utf-8";
constexpr std::string_view SSE_TYPE = "text/event-stream; charset=utf-8";
constexpr std::string_view GLB_TYPE = "model/gltf-binary";

}  // namespace

std::string obs_state_snapshot(const SnapshotParts& parts, const StatusFlags& flags) {
  json::Value v = json::Value::object();
  v["cats"] = parts.cats;
  v["gameActive"] = flags.game_active.load();
  v["gamepadActive"] = flags.gamepad_active.load();
  v["privacy"] = flags.privacy.load();
  v["resolvedLocale"] = parts.resolved_locale;
  v["settings"] = parts.settings;
  v["tabletActive"] = flags.tablet_active.load();
  v["wardrobe"] = parts.wardrobe;
  try {
    return json::write_compact(v);
  } catch (const std::exception&) {
    return "{}";
  }
}

// What every connection of every run shares.
struct ObsServer::Core {
  std::shared_ptr<Broadcaster> broadcaster;
  ObsSources sources;
};

// One run: its flag, token and port, the listener and its accept thread.
struct ObsServer::Run {
  std::shared_ptr<std::atomic<bool>> running;
  uint16_t port = 0;
  std::shared_ptr<net::SlotServer> server;
  std::thread accept;
};

namespace {

struct RunView {
  std::shared_ptr<std::atomic<bool>> running;
  std::string token;
  uint16_t port;
};

class Connection {
 public:
  Connection(const ObsSources& sources, Broadcaster& b, const RunView& run, net::Connection& c)
      : sources_(sources), b_(b), run_(run), c_(c) {}

  void serve() {
    http::BufferedReader reader = net::deadline_reader(c_, c_.fd, Clock::now() + READ_DEADLINE);
    auto head = http::read_request_head(reader);
    switch (head.kind) {
      case http::HeadResult::Kind::Close:
        return;
      case http::HeadResult::Kind::TooManyHeaders:
        return send(obs_text("431 Request Header Fields Too Large", "Too Many Headers", false));
      case http::HeadResult::Kind::HeaderLineTooLong:
        return send(obs_text("431 Request Header Fields Too Large", "Header Too Long", false));
      case http::HeadResult::Kind::Ok:
        break;
    }
    const http::RequestHead& h = head.head;
    if (!passes_obs_gate(h, run_.port)) return send(obs_text("403 Forbidden", "Forbidden", false));
    if (h.method != "GET" && h.method != "HEAD")
      return send(obs_response("405 Method Not Allowed", "text/plain; charset=utf-8", "no-store",
                               "Allow: GET, HEAD\r\n", "Method Not Allowed", false));
    head_only_ = h.method == "HEAD";
    route(h);
  }

 private:
  void send(const std::string& bytes) { net::write_by(c_, bytes, Clock::now() + WRITE_DEADLINE); }
  void text(std::string_view status, std::string_view body) {
    send(obs_text(status, body, head_only_));
  }
  void json_body(std::string_view body) {
    send(obs_response("200 OK", JSON_TYPE, "no-store", "", body, head_only_));
  }
  bool token_ok(const http::RequestHead& h) const {
    return obs_check_token(h.target, h.obs_token, run_.token);
  }

  void route(const http::RequestHead& h) {
    constexpr std::string_view ACCESSORY = "/obs/wardrobe-accessory/";
    constexpr std::string_view SKIN = "/obs/wardrobe-skin-assets/";
    const std::string& path = h.path;
    bool guarded = path == "/obs/models/blue-fat-fish.glb" || path.starts_with(ACCESSORY) ||
                   path.starts_with(SKIN) || path == "/obs/events" || path == "/obs/state";
    if (guarded && !token_ok(h)) return text("403 Forbidden", "Forbidden");

    if (path == "/obs/models/blue-fat-fish.glb") return model();
    if (path.starts_with(ACCESSORY)) {
      auto id = obs_wardrobe_id(std::string_view(path).substr(ACCESSORY.size()));
      if (!id) return text("400 Bad Request", "Invalid accessory ID");
      auto spec = sources_.accessory_spec ? sources_.accessory_spec(*id) : std::nullopt;
      if (!spec) return text("404 Not Found", "Not Found");
      return json_body(*spec);
    }
    if (path.starts_with(SKIN)) {
      auto id = obs_wardrobe_id(std::string_view(path).substr(SKIN.size()));
      if (!id) return text("400 Bad Request", "Invalid skin ID");
      return json_body(sources_.skin_assets ? sources_.skin_assets(*id) : "{}");
    }
    if (path == "/obs/events") return stream();
    if (path == "/obs/state") return json_body(snapshot());
    page(h.target);
  }

  std::string snapshot() const {
    return obs_state_snapshot(sources_.snapshot ? sources_.snapshot() : SnapshotParts{},
                              b_.flags());
  }

  void model() {
    auto bytes = sources_.whale_model ? sources_.whale_model() : std::nullopt;
    if (!bytes || !is_glb_v2(*bytes))
      return send(obs_response("404 Not Found", GLB_TYPE, "no-store", "", "", head_only_));
    send(obs_response("200 OK", GLB_TYPE, "no-store", "", *bytes, head_only_));
  }

  void page(std::string_view target) {
    auto path = obs_asset_path(target);
    if (!path) return text("400 Bad Request", "Invalid path");
    auto file = sources_.file ? sources_.file(*path) : std::nullopt;
    if (!file) return text("404 Not Found", "Not Found");
    if (*path == "obs.html") {
      std::string csp = "Content-Security-Policy: " + std::string(PAGE_CSP) + "\r\n";
      return send(obs_response("200 OK", file->content_type, "no-store", csp,
                               inject_token_meta(file->bytes, run_.token), head_only_));
    }
    std::string_view cache = path->starts_with("assets/") ? "public, max-age=3600" : "no-store";
    send(obs_response("200 OK", file->content_type, cache, "", file->bytes, head_only_));
  }

  void stream() {
    if (head_only_)
      return send(obs_response("200 OK", SSE_TYPE, "no-cache, no-transform", "", "", true));
    if (b_.streams() >= MAX_OBS_STREAMS)
      return text("503 Service Unavailable", "Too Many OBS Clients");
    int one = 1;
    ::setsockopt(c_.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (!write(SSE_HEAD) || !write(obs_sse_frame("state", snapshot()))) return;
    auto queue = b_.add_stream();
    b_.opened();
    auto last_write = Clock::now();
    while (run_.running->load()) {
      bool closed = false;
      auto frame = queue->pop(CHECK_PEER_EVERY, closed);
      if (frame) {
        if (!write(*frame)) break;
        last_write = Clock::now();
      } else if (closed || !run_.running->load() || peer_gone()) {
        break;
      } else if (Clock::now() - last_write >= PING_EVERY) {
        if (!write(SSE_PING)) break;
        last_write = Clock::now();
      }
      if (stalled()) break;
    }
    b_.closed();
    queue->abandon();
  }

  // The client closed its end: its slot and stream count are freed now, not at the next write.
  bool peer_gone() const {
    pollfd p{c_.fd, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
  }

  bool write(std::string_view bytes) {
    if (!net::write_by(c_, bytes, Clock::now() + WRITE_DEADLINE)) return false;
    written_ += bytes.size();
    return true;
  }

  // Whether the client has taken nothing of what waits for it for STALL_LIMIT. What it took is
  // what was written less what the socket still holds.
  bool stalled() {
    int held = 0;
    if (::ioctl(c_.fd, SIOCOUTQ, &held) != 0) return false;
    uint64_t taken = written_ - std::min<uint64_t>(written_, uint64_t(std::max(held, 0)));
    auto now = Clock::now();
    if (held == 0 || taken > taken_) {
      taken_ = taken;
      taken_at_ = now;
      return false;
    }
    return now - taken_at_ >= STALL_LIMIT;
  }

  const ObsSources& sources_;
  Broadcaster& b_;
  const RunView& run_;
  net::Connection& c_;
  bool head_only_ = false;
  uint64_t written_ = 0;  // bytes of the stream written to the socket
  uint64_t taken_ = 0;    // of them, those the client took, when last seen growing
  Clock::time_point taken_at_ = Clock::now();
};

}  // namespace

ObsServer::ObsServer(std::shared_ptr<Broadcaster> broadcaster, ObsSources sources)
    : core_(std::make_shared<Core>(Core{std::move(broadcaster), std::move(sources)})) {}

ObsServer::~ObsServer() {
  on_status({});
  stop();
}

void ObsServer::on_status(std::function<void(const ObsStatus&)> fn) {
  std::lock_guard lock(m_);
  on_status_ = std::move(fn);
}

ObsStatus ObsServer::status() const {
  std::lock_guard lock(m_);
  return status_;
}

void ObsServer::stop_locked() {
  if (!run_) return;
  std::unique_ptr<Run> run = std::move(run_);
  run->running->store(false);
  core_->broadcaster->drop_all();
  run->server->stop();
  // The listener is closed once its accept thread is gone, so the port is free on return.
  if (run->accept.joinable()) run->accept.join();
}

void ObsServer::stop() {
  std::function<void(const ObsStatus&)> notify;
  ObsStatus now;
  {
    std::lock_guard lock(m_);
    bool was = run_ != nullptr;
    stop_locked();
    status_ = ObsStatus{};
    if (!was) return;
    notify = on_status_;
    now = status_;
  }
  if (notify) notify(now);
}

void ObsServer::start(bool enabled, uint16_t port) {
  if (!enabled) return stop();
  uint16_t effective = port == 0 ? DEFAULT_OBS_PORT : port;
  std::function<void(const ObsStatus&)> notify;
  ObsStatus now;
  {
    std::lock_guard lock(m_);
    if (run_ && run_->port == effective && run_->running->load()) return;
    ObsStatus before = status_;
    stop_locked();
    status_ = ObsStatus{};
    auto token = make_session_token();
    if (!token) {
      log_line(LOG_PREFIX, "Failed to generate CSPRNG session token; refusing to start server");
      status_.problem = "token";
    } else {
      auto run = std::make_unique<Run>();
      run->running = std::make_shared<std::atomic<bool>>(true);
      run->port = effective;
      auto view = std::make_shared<const RunView>(RunView{run->running, *token, effective});
      auto core = core_;
      auto server =
          net::SlotServer::bind(effective, MAX_OBS_CONNECTIONS, [core, view](net::Connection& c) {
            Connection(core->sources, *core->broadcaster, *view, c).serve();
          });
      if (!server) {
        log_line(LOG_PREFIX, "Failed to bind 127.0.0.1:" + std::to_string(effective));
        status_.problem = "bind";
        status_.port = effective;
      } else {
        run->server = std::move(server);
        try {
          run->accept = std::thread([s = run->server] { s->serve(); });
          run_ = std::move(run);
          status_.running = true;
          status_.port = effective;
        } catch (const std::system_error&) {
          log_line(LOG_PREFIX, "Failed to start the accept thread");
          status_.problem = "thread";
        }
      }
    }
    if (before.running == status_.running && before.port == status_.port &&
        before.problem == status_.problem)
      return;
    notify = on_status_;
    now = status_;
  }
  if (notify) notify(now);
}

}  // namespace purrlin::overlay
