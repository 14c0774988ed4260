// The installed-skill store under "skills" in the data directory: the index "installed.json", one
// pack file per skill in "packs" and one storage document per skill in "storage". One lock
// serialises every read-modify-write of these files; nothing holds it across a network transfer.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "skills/records.h"

namespace purrlin::skills {

namespace fs = std::filesystem;

// Keeps ASCII letters (lowered), digits, "_" and "-", drops the rest, stops at 64 kept.
std::string sanitize_skill_id(std::string_view text);

// Writes through the sibling whose last extension is "tmp" ("installed.tmp"), created afresh and
// never through a symlink, renames it over the target, and writes the target directly (never
// through a symlink either) when the rename fails. Errors are user texts.
std::expected<void, std::string> write_skill_file_atomically(const fs::path& path,
                                                             std::string_view bytes);

// True when an enabled skill lists "activity.daily_stats".
bool any_enabled_skill_needs_daily_stats(const std::vector<InstalledSkillMeta>& list);

// The skill the workday reminder points at: the first enabled one that lists both "pet.reminder"
// and "activity.daily_stats".
const InstalledSkillMeta* reminder_skill(const std::vector<InstalledSkillMeta>& list);

inline constexpr size_t STORAGE_MAX_BYTES = 65536;
inline constexpr size_t STORAGE_KEY_MAX_BYTES = 64;

class SkillStore {
 public:
  explicit SkillStore(fs::path dir);

  const fs::path& dir() const { return dir_; }
  fs::path index_path() const { return dir_ / "installed.json"; }
  fs::path pack_path(std::string_view id) const;
  fs::path storage_path(std::string_view id) const;

  // The activity-tracking switch, handed the rule's answer after each saved change.
  void on_tracking(std::function<void(bool)> fn) { tracking_ = std::move(fn); }
  // Told where an unreadable index was set aside, so that the user hears of it. It is called once
  // the store's lock is released, on the thread that held it: it may call back into the store.
  void on_set_aside(std::function<void(const fs::path&)> fn) { set_aside_ = std::move(fn); }

  // The store's lock. What happened under it that the user must hear of is told as it is released.
  class Lock {
   public:
    explicit Lock(SkillStore& store) : store_(&store), held_(store.mu_) {}
    Lock(Lock&&) noexcept = default;
    Lock& operator=(Lock&&) = delete;
    ~Lock() { unlock(); }
    void unlock();

   private:
    SkillStore* store_;
    std::unique_lock<std::mutex> held_;
  };

  // ---- under lock() ----
  Lock lock() { return Lock(*this); }
  // Never fails: a missing or unreadable index reads as the empty one.
  InstalledIndex load_index();
  // The index for a change: an existing index that stays unreadable once it settles is set aside
  // first (and the user told as the lock is released) so that saving never replaces it unseen.
  InstalledIndex load_index_for_change();
  // Keeps the previous index as "installed.json.bak" and writes the new one.
  std::expected<void, std::string> save_index(const InstalledIndex& index);
  void report_tracking(const std::vector<InstalledSkillMeta>& list);

  // ---- commands; each takes the lock itself ----
  std::vector<InstalledSkillMeta> list();
  std::optional<InstalledSkillMeta> find(std::string_view id);
  std::expected<std::vector<InstalledSkillMeta>, std::string> set_enabled(std::string_view id,
                                                                          bool enabled);
  std::expected<std::vector<InstalledSkillMeta>, std::string> uninstall(std::string_view id);
  // The verified pack; its manifest's permissions are cut to those stored at installation.
  std::expected<SkillPackage, std::string> load_package(std::string_view id);
  std::expected<json::Value, std::string> storage_get(std::string_view id, std::string_view key);
  std::expected<void, std::string> storage_set(std::string_view id, std::string_view key,
                                               const json::Value& value);

 private:
  fs::path dir_;
  std::mutex mu_;
  std::function<void(bool)> tracking_;
  std::function<void(const fs::path&)> set_aside_;
  std::vector<fs::path> set_aside_untold_;  // under mu_
};

// The storage document's members; an error for anything but one object nested at most 128 deep.
std::expected<json::Value, std::string> parse_skill_storage(std::string_view text);

}  // namespace purrlin::skills
