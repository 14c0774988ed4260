#include "settings/store.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "cats/cat_id.h"
#include "core/file_lock.h"
#include "core/files.h"
#include "settings/settings_file.h"

namespace purrlin::settings {

std::optional<FileIdentity> file_identity(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{uint64_t(st.st_dev), uint64_t(st.st_ino), st.st_mtim.tv_sec,
                      st.st_mtim.tv_nsec, int64_t(st.st_size)};
}

bool overlay_hidden(const AppSettings& s) {
  return (s.obsEnabled && s.obsHidePet) || (s.liveCaptureEnabled && s.liveHidePet);
}

bool resize_needed(const AppSettings& old, const AppSettings& now, Origin origin) {
  // The slack keeps a file step of exactly 0.01 (1.0 to 1.01 is a hair above 0.01 in binary) on
  // the quiet side.
  const double slack = origin == Origin::File ? 0.01 + 1e-9 : 0.005;
  return std::fabs(now.scale - old.scale) > slack || now.keyboardLayout != old.keyboardLayout;
}

bool ends_handover_stage(const AppSettings& old, const AppSettings& now) {
  if (old == now) return false;
  AppSettings same_cat = now;
  same_cat.catBreed = old.catBreed;
  bool cat_switch = same_cat == old && now.oskelHandover && now.renderMode != "2d" &&
                    !cats::is_special_breed(now.catBreed);
  return !cat_switch || cats::is_special_breed(old.catBreed);
}

std::vector<std::string> changed_fields(const AppSettings& a, const AppSettings& b) {
  std::vector<std::string> out;
  if (a == b) return out;
  auto va = settings_to_json_value(a);
  auto vb = settings_to_json_value(b);
  for (auto it = va.begin(); it != va.end(); ++it) {
    auto other = vb.find(it.key());
    if (other == vb.end() || *other != it.value()) out.push_back(it.key());
  }
  for (auto it = vb.begin(); it != vb.end(); ++it)
    if (!va.contains(it.key())) out.push_back(it.key());
  return out;
}

namespace {
std::filesystem::path lock_path() {
  auto p = settings_path();
  p += ".lock";
  return p;
}
}  // namespace

std::optional<files::FileLock> Store::take_flock() {
  auto taken = files::FileLock::take(flock_mutex_, lock_path());
  if (!taken) return std::nullopt;
  return std::optional<files::FileLock>(std::move(*taken));
}

namespace {
// A file that start-up could not read is not known yet: the next look takes it in.
std::optional<FileIdentity> startup_identity() {
  auto id = file_identity(settings_path());
  if (auto r = read_settings_file(); !r && r.error().transient) return std::nullopt;
  return id;
}
}  // namespace

Store::Store(AppSettings initial, files::Settle settle)
    : memory_(true),
      settle_(std::move(settle)),
      record_(std::move(initial)),
      known_(startup_identity()) {}

Store::Store(FromFile) : Store(load_settings()) {}

Store::Store(OverFile) : memory_(false) {}

AppSettings Store::get() const {
  if (!memory_) return peek_settings();
  std::lock_guard lock(record_mutex_);
  return record_;
}

void Store::set_record(const AppSettings& s) {
  std::lock_guard lock(record_mutex_);
  record_ = s;
}

void Store::subscribe(std::vector<std::string_view> fields, Callback callback) {
  subscribers_.push_back({std::move(fields), std::move(callback)});
}

void Store::notify(const AppSettings& old, const AppSettings& now, Origin origin) const {
  auto changed = changed_fields(old, now);
  for (const auto& s : subscribers_) {
    bool due = s.fields.empty() || std::ranges::any_of(s.fields, [&](std::string_view f) {
                 return std::ranges::find(changed, f) != changed.end();
               });
    if (due) s.callback(old, now, origin);
  }
}

Store::FileState Store::take_foreign_file(AppSettings& record) {
  // The identity is read before the text: a write that lands in between is seen next time.
  auto id = file_identity(settings_path());
  if (id == known_) return FileState::Known;
  auto read = read_settings_file();
  if (!read) {
    failure_ = read.error().why;
    return read.error().transient ? FileState::Failed : FileState::Unreadable;
  }
  record = std::move(*read);
  known_ = id;
  return FileState::Taken;
}

std::expected<Change, std::string> Store::apply(const Edit& edit, Origin origin, Unsaved unsaved) {
  std::unique_lock guard(apply_mutex_);
  auto taken = files::FileLock::take(flock_mutex_, lock_path());
  // In the app a lock file that cannot be made (no data directory) leaves this process's guard:
  // the change is kept in memory all the same.
  if (!taken && !memory_) return std::unexpected("Failed to save settings: " + taken.error());
  std::optional<files::FileLock> flock;
  if (taken) flock.emplace(std::move(*taken));

  AppSettings old;
  AppSettings base;
  if (memory_) {
    old = get();
    base = old;
    switch (take_foreign_file(base)) {
      case FileState::Unreadable:
        // The app owns the file: what stays unreadable is kept aside, then replaced below; what
        // an editor was still writing is taken in.
        if (auto settled = settle_unreadable()) base = std::move(*settled);
        break;
      case FileState::Failed:
        // The file may be good: neither replaced nor moved.
        return std::unexpected("Failed to save settings: settings.json could not be read (" +
                               failure_ + ")");
      case FileState::Known:
      case FileState::Taken:
        break;
    }
  } else {
    auto read = read_settings_file();
    if (!read)
      return std::unexpected("Failed to save settings: settings.json does not read (" +
                             read.error().why + "); the app keeps it as it is");
    old = base = std::move(*read);
  }

  // A refused change leaves the record as the file had it.
  auto refuse = [&](std::string why) -> std::expected<Change, std::string> {
    if (memory_ && base != old) {
      // Another process's write was taken in: it stands even though this change does not.
      set_record(base);
      flock.reset();
      guard.unlock();
      notify(old, base, Origin::File);
    }
    return std::unexpected(std::move(why));
  };
  AppSettings now = base;
  if (auto ok = edit(now); !ok) return refuse(ok.error());
  Change change{old, now, std::nullopt};
  if (auto written = write_settings_file(now); !written) {
    if (unsaved == Unsaved::Refuse) return refuse(written.error());
    change.write_error = written.error();
  } else {
    known_ = file_identity(settings_path());
  }
  if (memory_) set_record(now);
  flock.reset();  // releases the file lock
  guard.unlock();

  if (!memory_ && change.write_error)
    return std::unexpected("Failed to save settings: " + *change.write_error);
  notify(old, now, origin);
  return change;
}

Store::Reload Store::reload_foreign() {
  if (!memory_) return Reload::Unchanged;
  std::unique_lock guard(apply_mutex_);
  auto flock = take_flock();
  AppSettings old = get();
  AppSettings now = old;
  switch (take_foreign_file(now)) {
    case FileState::Known:
    case FileState::Failed:  // looked at again at the next poll
      return Reload::Unchanged;
    case FileState::Unreadable:
      return Reload::Unreadable;
    case FileState::Taken:
      break;
  }
  set_record(now);
  flock.reset();
  guard.unlock();
  notify(old, now, Origin::File);
  return Reload::Applied;
}

std::optional<AppSettings> Store::settle_unreadable(bool* set_aside) {
  auto settled = settle_or_set_aside(settle_);
  if (settled.record) known_ = file_identity(settings_path());
  if (set_aside) *set_aside = settled.set_aside;
  return std::move(settled.record);
}

bool Store::restore_unreadable_file() {
  if (!memory_) return false;
  std::unique_lock guard(apply_mutex_);
  auto flock = take_flock();
  if (auto r = read_settings_file(); r || r.error().transient) return false;
  bool set_aside = false;
  if (auto settled = settle_unreadable(&set_aside)) {
    AppSettings old = get();
    set_record(*settled);
    flock.reset();
    guard.unlock();
    notify(old, *settled, Origin::File);
    return false;
  }
  if (!set_aside) return false;
  if (write_settings_file(get())) known_ = file_identity(settings_path());
  return true;
}

}  // namespace purrlin::settings
