#include "app/settings_watcher.h"

#include <sys/stat.h>

#include <thread>

namespace purrlin::app {

namespace fs = std::filesystem;

std::optional<FileStamp> file_mtime(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileStamp{st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

SettingsWatcher::SettingsWatcher(const fs::path& dir, settings::Store& store, WatchHooks hooks)
    : wake_(dir / WAKE_FILE),
      cats_(dir / "cats.json"),
      settings_(dir / "settings.json"),
      cats_seen_(file_mtime(cats_)),
      settings_seen_(file_mtime(settings_)),
      store_(store),
      hooks_(std::move(hooks)) {}

void SettingsWatcher::poll() {
  if (wake_.poll() && hooks_.wake_pet) hooks_.wake_pet();

  if (auto c = file_mtime(cats_); c != cats_seen_) {
    cats_seen_ = c;
    if (hooks_.cats_changed) hooks_.cats_changed(c);
  }

  // The store itself tells its own writes from other processes' ones.
  if (auto s = file_mtime(settings_); s != settings_seen_) {
    settings_seen_ = s;
    unreadable_polls_ = store_.reload_foreign() == settings::Store::Reload::Unreadable ? 1 : 0;
    return;
  }
  if (unreadable_polls_ == 0) return;
  // A writer that is still busy changes the stamp again; one that left the file broken does not.
  if (++unreadable_polls_ < UNREADABLE_POLLS_BEFORE_SET_ASIDE) return;
  unreadable_polls_ = 0;
  if (store_.reload_foreign() != settings::Store::Reload::Unreadable) return;
  store_.restore_unreadable_file();
  settings_seen_ = file_mtime(settings_);
}

void SettingsWatcher::run(const std::atomic<bool>& stop) {
  while (!stop.load()) {
    std::this_thread::sleep_for(WATCH_INTERVAL);
    if (stop.load()) break;
    poll();
  }
}

}  // namespace purrlin::app
