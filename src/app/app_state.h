// The state the whole app shares: the settings and wardrobe records behind their own locks and the
// flags, counters, instants and texts that commands, the tray, listeners and threads read.
// It is built once at start and lives until the process ends, so a reference to one field may be
// kept by any thread for its whole life.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "core/guarded.h"
#include "core/json.h"
#include "settings/store.h"

namespace purrlin::app {

using Instant = std::chrono::steady_clock::time_point;

struct AppState {
  AppState(settings::AppSettings s, json::Value wardrobe_state, std::optional<json::Value> fishing,
           std::optional<json::Value> knitting);

  settings::Store settings;
  Guarded<json::Value> wardrobe;
  std::atomic<bool> menu_open{false};
  std::atomic<bool> wardrobe_open{false};
  std::atomic<bool> menu_from_tray{false};
  Guarded<std::optional<json::Value>> tail_picker_bounds;
  std::atomic<bool> menu_window_shown{false};
  std::atomic<bool> wardrobe_window_shown{false};
  std::atomic<bool> wardrobe_keep_open{false};
  std::atomic<bool> live_window_busy{false};
  std::atomic<uint64_t> menu_generation{0};
  std::atomic<uint64_t> wardrobe_generation{0};
  // Start ten seconds in the past, so the first click after start is never taken for a repeat.
  Guarded<Instant> menu_opened_at;
  Guarded<Instant> wardrobe_opened_at;
  Guarded<Instant> menu_hidden_at;
  std::atomic<bool> dragging{false};
  std::atomic<bool> mcp_enabled;
  std::atomic<bool> update_banner_open{false};
  std::atomic<uint32_t> update_banner_height{54};
  std::atomic<bool> headroom_banner_open{false};
  std::atomic<bool> treat_active{false};
  std::atomic<bool> fishing_active{false};
  std::atomic<bool> paused{false};
  Guarded<std::string> peek_edge{"none"};
  Guarded<std::string> pending_peek_edge{"none"};
  Guarded<std::optional<json::Value>> fishing_snapshot;
  Guarded<std::optional<json::Value>> knitting_snapshot;
};

}  // namespace purrlin::app
