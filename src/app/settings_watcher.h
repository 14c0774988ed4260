// Watches the wake file and the two data files that other processes may change while the app
// runs, and carries a changed "settings.json" or "cats.json" over to the running app.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/instance.h"
#include "settings/apply.h"
#include "settings/store.h"

namespace purrlin::app {

inline constexpr std::chrono::milliseconds WATCH_INTERVAL{400};
// A reload resizes the pet only beyond this scale difference; the slack keeps a step of exactly
// 0.01 (1.0 to 1.01 is a hair above 0.01 in binary) on the quiet side.
inline constexpr double RELOAD_SCALE_EPSILON = 0.01 + 1e-9;

struct FileStamp {
  int64_t sec = 0;
  int64_t nsec = 0;
  bool operator==(const FileStamp&) const = default;
};
// The file's modification time; nothing when it is missing or its time cannot be read.
std::optional<FileStamp> file_mtime(const std::filesystem::path& path);

// What a reload does beyond applying a settings change.
class ReloadEffects : public settings::SettingsEffects {
 public:
  // The "nilo-cats" payload, read before the settings so the event shows the files as found.
  virtual std::string load_cats_payload() { return "null"; }
  virtual void emit_cats_changed(const std::string& /*payload*/) {}
  // Posted to the main thread without waiting.
  virtual void apply_saved_origin_on_main() {}
  virtual void wake_pet() {}
};

enum class ReloadOutcome { Applied, Unreadable };

// Reads "settings.json" afresh and applies it as a whole record. A missing file applies the
// defaults. A file that is there but does not read as a record is left alone (it is most likely
// being written); nothing is applied and Unreadable is answered.
ReloadOutcome reload_and_apply_settings(settings::SettingsCell& cell, ReloadEffects& fx);

// Re-applies the pet's level with `always_on_top` and the stored yieldOnFullscreen.
void reapply_window_level(settings::SettingsCell& cell, settings::SettingsEffects& fx,
                          bool always_on_top);

class SettingsWatcher {
 public:
  // An unreadable "settings.json" that stays unchanged this many polls is taken for broken, not
  // half-written: it is set aside and the running record is written back in its place.
  static constexpr int UNREADABLE_POLLS_BEFORE_SET_ASIDE = 5;

  SettingsWatcher(const std::filesystem::path& data_dir, settings::SettingsCell& cell,
                  ReloadEffects& fx);
  // One look at the three files; what the thread does every 400 ms.
  void poll();
  // The thread body: polls until `stop` is set (never, in the app).
  void run(const std::atomic<bool>& stop);

 private:
  WakeFileWatch wake_;
  std::filesystem::path cats_, settings_;
  std::optional<FileStamp> cats_seen_, settings_seen_;
  settings::SettingsCell& cell_;
  ReloadEffects& fx_;
  int unreadable_polls_ = 0;
};

}  // namespace purrlin::app
