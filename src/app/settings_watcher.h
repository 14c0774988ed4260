// Watches the wake file and the two data files that other processes may change while the app
// runs: a second instance's wake file wakes the pet, another process's write of "settings.json" is
// taken into the settings store, and a changed "cats.json" is announced to the pages.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/instance.h"
#include "settings/store.h"

namespace purrlin::app {

inline constexpr std::chrono::milliseconds WATCH_INTERVAL{400};

struct FileStamp {
  int64_t sec = 0;
  int64_t nsec = 0;
  bool operator==(const FileStamp&) const = default;
};
// The file's modification time; nothing when it is missing or its time cannot be read.
std::optional<FileStamp> file_mtime(const std::filesystem::path& path);

struct WatchHooks {
  std::function<void()> wake_pet;  // posted to the main thread without waiting
  // "cats.json" changed to this stamp: reads the cat list and announces it
  std::function<void(std::optional<FileStamp>)> cats_changed;
};

class SettingsWatcher {
 public:
  // An unreadable "settings.json" that stays unchanged this many polls is taken for broken, not
  // half-written: it is set aside and the running record is written back in its place.
  static constexpr int UNREADABLE_POLLS_BEFORE_SET_ASIDE = 5;

  SettingsWatcher(const std::filesystem::path& data_dir, settings::Store& store, WatchHooks hooks);
  // One look at the three files; what the thread does every 400 ms.
  void poll();
  // The thread body: polls until `stop` is set (never, in the app).
  void run(const std::atomic<bool>& stop);

 private:
  WakeFileWatch wake_;
  std::filesystem::path cats_, settings_;
  std::optional<FileStamp> cats_seen_, settings_seen_;
  settings::Store& store_;
  WatchHooks hooks_;
  int unreadable_polls_ = 0;
};

}  // namespace purrlin::app
