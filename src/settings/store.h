// The one owner of the settings: the record in memory and "settings.json", behind one lock that is
// also taken across processes (an flock on "settings.json.lock"). Every change goes through
// `apply`, so no writer works from a stale copy; subsystems learn of changes by subscribing to the
// fields they care about.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_lock.h"
#include "core/files.h"
#include "settings/settings.h"

namespace purrlin::settings {

// Who made a change: the menu or pet page (update_settings), an MCP tool, another process's write
// of the file (taken in by the watcher or by the next change), the app itself, or a wardrobe
// command (which has already put on the cat's set and sent the wardrobe).
enum class Origin { Page, Tool, File, App, Wardrobe };

// What identifies one version of a file: every write renames a new file into place, so a new inode
// or a new time stamp means a new version.
struct FileIdentity {
  uint64_t dev = 0, ino = 0;
  int64_t sec = 0, nsec = 0;
  int64_t size = 0;
  bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> file_identity(const std::filesystem::path& path);

struct Change {
  AppSettings old;
  AppSettings now;
  // The record changed in memory but "settings.json" could not be written.
  std::optional<std::string> write_error;
};

class Store {
 public:
  // Edits the record in place; an error refuses the change and nothing is written.
  using Edit = std::function<std::expected<void, std::string>(AppSettings&)>;
  using Callback =
      std::function<void(const AppSettings& old, const AppSettings& now, Origin origin)>;

  // The running app's store, starting from `initial` as the record the file holds. `settle` is
  // how a file that does not read is looked at again before it is set aside.
  explicit Store(AppSettings initial, files::Settle settle = {});
  // The running app's store, reading "settings.json" itself: a file that was read but does not
  // parse is set aside first and the defaults stand (load_settings). Start-up makes it before
  // anything else reads the file.
  struct FromFile {};
  explicit Store(FromFile);
  // A store that keeps nothing in memory, for the headless modes: every read and change starts
  // from the file as it stands. Such a store never sets an unreadable file aside and refuses to
  // write over one: the file belongs to the app.
  struct OverFile {};
  explicit Store(OverFile);

  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  AppSettings get() const;
  // Runs `f` on the record under the lock; for a few fields without a whole copy.
  template <class F>
  auto read(F&& f) const {
    if (!memory_) return f(get());
    std::lock_guard lock(record_mutex_);
    return f(record_);
  }

  // `fields` are record keys ("scale"); the callback runs after every change of one of them, on
  // the thread that made the change, outside the lock. An empty list subscribes to every applied
  // change, even one that changed nothing. Subscribe before changes begin.
  void subscribe(std::vector<std::string_view> fields, Callback callback);

  // What a change does when "settings.json" cannot be written: stays in memory (reported in
  // `Change::write_error`), or is refused like an edit that fails, with the write's error.
  enum class Unsaved { Keep, Refuse };

  // Under the lock: takes in a write of another process first, lets `edit` change the record,
  // stores it and writes the file; then tells the subscribers. A refusal of `edit` is returned and
  // nothing changes. A failure to take the cross-process lock is "Failed to save settings: ...".
  std::expected<Change, std::string> apply(const Edit& edit, Origin origin,
                                           Unsaved unsaved = Unsaved::Keep);

  enum class Reload { Unchanged, Applied, Unreadable };
  // Takes in "settings.json" when another process wrote it since this store last wrote or read
  // it: a missing file gives the defaults, a file that does not read whole is left alone
  // (Unreadable), a file that could not be read at the moment is looked at again next time. The
  // whole record is replaced; no field of the old one survives.
  Reload reload_foreign();
  // When "settings.json" still does not read once it settles: sets it aside and writes the record
  // back (true). A file that reads whole after all is taken in as another process's write.
  bool restore_unreadable_file();

 private:
  struct Subscriber {
    std::vector<std::string_view> fields;
    Callback callback;
  };
  // With the apply lock held: the file's record when another process wrote it, else nothing.
  enum class FileState { Known, Taken, Unreadable, Failed };
  FileState take_foreign_file(AppSettings& record);
  std::optional<files::FileLock> take_flock();
  void set_record(const AppSettings& s);
  // With the apply lock held, for a file that did not read: the record it holds once it settles
  // (then known), else nothing; `set_aside` says whether it was moved out of the way.
  std::optional<AppSettings> settle_unreadable(bool* set_aside = nullptr);
  void notify(const AppSettings& old, const AppSettings& now, Origin origin) const;

  const bool memory_;
  const files::Settle settle_;
  mutable std::mutex record_mutex_;
  AppSettings record_;
  std::mutex apply_mutex_;
  std::mutex flock_mutex_;
  std::optional<FileIdentity> known_;
  std::string failure_;  // why the file last failed to read
  std::vector<Subscriber> subscribers_;
};

// Keys of the record whose values differ between `a` and `b`.
std::vector<std::string> changed_fields(const AppSettings& a, const AppSettings& b);

// Whether the pet is hidden by the overlay or live-window options.
bool overlay_hidden(const AppSettings& s);

// Whether a change of scale or keyboard layout resizes the pet. A page's change counts from 0.005;
// a file edited elsewhere from 0.01, so a rounding editor does not make the pet jump.
bool resize_needed(const AppSettings& old, const AppSettings& now, Origin origin);

// Whether a change of the user's (page or tool) ends an open hand-over stage. A plain switch
// between two ordinary cats in 3D with the hand-over on is what the stage was opened for: it ends
// the stage only when it leaves a special cat. An unchanged record ends nothing.
bool ends_handover_stage(const AppSettings& old, const AppSettings& now);

}  // namespace purrlin::settings
