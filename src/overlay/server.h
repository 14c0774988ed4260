// The streaming overlay's HTTP server on 127.0.0.1: when it runs (the settings obsEnabled and
// obsPort), its per-run session token, and the handler of one connection: the overlay page and
// its files, the state snapshot, the event stream and the wardrobe and model routes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "core/json.h"
#include "core/slot_server.h"
#include "overlay/broadcaster.h"

namespace purrlin::overlay {

// What the snapshot holds besides the status flags.
struct SnapshotParts {
  json::Value cats = json::Value::array();
  json::Value settings = json::Value::object();
  json::Value wardrobe = json::Value::object();
  std::string resolved_locale;
};

struct ServedFile {
  std::string bytes;
  std::string content_type;
};

// What the server reads from the rest of the app; any may be left empty (nothing there).
struct ObsSources {
  std::function<SnapshotParts()> snapshot;
  // A front-end file by store path ("obs.html", "assets/x.js").
  std::function<std::optional<ServedFile>(std::string_view path)> file;
  // Compact JSON of an accessory spec, nothing when there is none.
  std::function<std::optional<std::string>(const std::string& id)> accessory_spec;
  // Compact JSON of a skin's assets ("{}" when none are stored).
  std::function<std::string(const std::string& id)> skin_assets;
  // The whale model's bytes, nothing when the file cannot be read.
  std::function<std::optional<std::string>()> whale_model;
};

// The state snapshot: eight keys, sorted.
std::string obs_state_snapshot(const SnapshotParts& parts, const StatusFlags& flags);

// Where the server stands, for the menu and the pet's visibility.
struct ObsStatus {
  bool running = false;
  uint16_t port = 0;
  std::string problem;  // why the last start failed; empty when it did not
};

class ObsServer {
 public:
  ObsServer(std::shared_ptr<Broadcaster> broadcaster, ObsSources sources);
  ~ObsServer();

  // Makes the server match the settings: stops it when disabled, keeps a healthy run on the same
  // port with its token, else starts a new run (new token) on 127.0.0.1 at `port` (0 stands for
  // the default). Failures are logged and leave the server stopped.
  void start(bool enabled, uint16_t port);
  void stop();
  ObsStatus status() const;
  // Called after each change of status() (from the thread that changed it).
  void on_status(std::function<void(const ObsStatus&)> fn);

 private:
  struct Core;
  struct Run;
  void stop_locked();
  std::shared_ptr<Core> core_;
  mutable std::mutex m_;
  std::unique_ptr<Run> run_;
  ObsStatus status_;
  std::function<void(const ObsStatus&)> on_status_;
};

}  // namespace purrlin::overlay
