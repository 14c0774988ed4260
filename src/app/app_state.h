// The state the whole app shares: the settings and wardrobe records behind their own locks and the
// flags and texts that commands, listeners and threads read. The windows' own state (popups, the
// pet's level and visibility) lives in window::Windows.
// It is built once at start and lives until the process ends, so a reference to one field may be
// kept by any thread for its whole life.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "app/cats_announcer.h"
#include "core/files.h"
#include "core/guarded.h"
#include "core/json.h"
#include "input/activity_stats.h"
#include "input/flags.h"
#include "settings/hotkey.h"
#include "settings/store.h"
#include "skills/progress.h"
#include "wardrobe/store.h"

namespace purrlin::app {

struct AppState {
  AppState(settings::Store& settings, wardrobe::WardrobeState wardrobe_state,
           std::optional<json::Value> fishing, std::optional<json::Value> knitting);

  // Made by start-up before anything else reads "settings.json", and its one writer.
  settings::Store& settings;
  // The pause and expression hotkeys the settings set, read by the input consumer.
  settings::Hotkeys hotkeys;
  // The input flags and stamps the input threads, the watches and the cursor loop share.
  input::InputFlags input_flags;
  // The daily key and click counts, loaded by start-up; the input consumer counts into it.
  input::ActivityStore activity{input::activity_stats_path(files::app_data_dir())};
  wardrobe::Store wardrobe;
  // What of "cats.json" the pages were last told.
  CatsAnnouncer cats;
  Guarded<std::optional<json::Value>> tail_picker_bounds;
  std::atomic<bool> live_window_busy{false};
  std::atomic<bool> dragging{false};
  std::atomic<bool> mcp_enabled;
  std::atomic<bool> update_banner_open{false};
  std::atomic<uint32_t> update_banner_height{54};
  std::atomic<bool> headroom_banner_open{false};
  std::atomic<bool> treat_active{false};
  std::atomic<bool> fishing_active{false};
  std::atomic<bool> paused{false};
  Guarded<std::optional<json::Value>> fishing_snapshot;
  Guarded<std::optional<json::Value>> knitting_snapshot;
  // "fishing.json" and "knitting.json" of the data directory the app started in.
  skills::ProgressFiles progress{files::app_data_dir()};
  // Set once by prepare_app_exit and never cleared; long-running threads end when they see it.
  std::atomic<bool> quit_requested{false};
};

}  // namespace purrlin::app
