#include "cats/cat_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "cats/cat_id.h"
#include "cats/cat_validate.h"
#include "core/file_lock.h"
#include "core/files.h"
#include "core/json.h"

namespace purrlin::cats {

namespace fs = std::filesystem;

namespace {

std::atomic<uint64_t> save_counter{0};
std::mutex cats_mutex;

// Held around every read-modify-write of "cats.json", across threads and processes.
std::expected<files::FileLock, std::string> take_cats_lock() {
  auto path = cats_path();
  path += ".lock";
  return files::FileLock::take(cats_mutex, path);
}

struct ReadResult {
  std::vector<CatSkinConfig> cats;
  std::optional<std::string> unreadable;  // why a file that exists could not be used
  bool transient = false;                 // the reading failed; the file may be good
};

// The custom cats the bytes hold, or why they hold none.
std::expected<std::vector<CatSkinConfig>, std::string> cats_from_bytes(std::string_view bytes) {
  if (!files::is_valid_utf8(bytes)) return std::unexpected("not UTF-8");
  auto doc = json::parse_strict(bytes);
  if (!doc) return std::unexpected(doc.error());
  if (!doc->is_array()) return std::unexpected(json::invalid_type(*doc, "a sequence"));
  std::vector<CatSkinConfig> cats;
  for (const auto& item : doc->items) {
    auto cat = cat_skin_from_node(item);
    if (!cat) return std::unexpected(cat.error());
    cat->id = normalize_cat_id(cat->id);
    cat->builtin = false;
    sanitize_cat_colors(*cat);
    cats.push_back(std::move(*cat));
  }
  return cats;
}

ReadResult read_custom_cats() {
  auto bytes = files::read_file(cats_path());
  if (!bytes) {
    if (bytes.error().kind == files::ReadError::Missing) return {};
    return {{}, bytes.error().message, bytes.error().kind == files::ReadError::Failed};
  }
  auto cats = cats_from_bytes(*bytes);
  if (!cats) return {{}, cats.error()};
  return {std::move(*cats)};
}

// The custom cats for a change: a file that exists but stays unreadable once it settles is moved
// aside first, so that saving the changed list never silently drops the cats it held.
std::expected<std::vector<CatSkinConfig>, std::string> read_for_change() {
  auto read = read_custom_cats();
  if (!read.unreadable) return std::move(read.cats);
  std::error_code ec;
  if (read.transient || !fs::is_regular_file(cats_path(), ec))
    return std::unexpected("cats.json cannot be read (" + *read.unreadable + ")");
  auto settled =
      files::set_aside_unless_it_settles(cats_path(), files::reads_with(cats_from_bytes));
  if (settled.bytes) return cats_from_bytes(*settled.bytes);
  if (!settled.aside && fs::exists(fs::symlink_status(cats_path(), ec)))
    return std::unexpected("cats.json cannot be read (" + *read.unreadable +
                           ") and could not be set aside");
  return std::vector<CatSkinConfig>{};
}

std::expected<void, std::string> save_locked(std::span<const CatSkinConfig> cats) {
  auto text = json::write_pretty(cat_list_to_ordered(cats));
  return files::atomic_write(cats_path(), text, {.counter = &save_counter});
}

}  // namespace

fs::path cats_path() {
  return files::app_data_dir() / "cats.json";
}

std::vector<CatSkinConfig> parse_cat_skin_list() {
  return read_custom_cats().cats;
}

std::expected<void, std::string> save_cat_skin_list(std::span<const CatSkinConfig> cats) {
  auto lock = take_cats_lock();
  if (!lock) return std::unexpected(lock.error());
  return save_locked(cats);
}

std::vector<CatSkinConfig> load_all_cats() {
  std::vector<CatSkinConfig> list = builtin_cats();
  for (auto& cat : parse_cat_skin_list()) {
    auto same = std::ranges::find(list, cat.id, &CatSkinConfig::id);
    if (same != list.end()) {
      *same = std::move(cat);
    } else {
      list.push_back(std::move(cat));
    }
  }
  return list;
}

std::expected<CatSkinConfig, std::string> upsert_cat_skin(CatSkinConfig cat) {
  if (auto ok = validate_cat_skin(cat); !ok) return std::unexpected(ok.error());
  auto lock = take_cats_lock();
  if (!lock) return std::unexpected(lock.error());
  auto list = read_for_change();
  if (!list) return std::unexpected(list.error());
  auto same = std::ranges::find(*list, cat.id, &CatSkinConfig::id);
  if (same != list->end()) {
    *same = cat;
    // Later entries with the same id would hide the new cat in the cat list.
    auto first = same - list->begin();
    auto later = std::remove_if(list->begin() + first + 1, list->end(),
                                [&](const CatSkinConfig& c) { return c.id == cat.id; });
    list->erase(later, list->end());
  } else {
    list->push_back(cat);
  }
  if (auto saved = save_locked(*list); !saved) return std::unexpected(saved.error());
  return cat;
}

std::expected<bool, std::string> delete_cat_skin(std::string_view raw_id) {
  auto id = normalize_cat_id(raw_id);
  auto lock = take_cats_lock();
  if (!lock) return std::unexpected(lock.error());
  auto read = read_custom_cats();
  if (read.unreadable) return false;  // nothing to remove, and nothing is written
  auto removed = std::erase_if(read.cats, [&](const CatSkinConfig& c) { return c.id == id; });
  if (removed == 0) return false;
  if (auto saved = save_locked(read.cats); !saved) return std::unexpected(saved.error());
  return true;
}

std::string cat_list_json(std::span<const CatSkinConfig> cats) {
  return json::write_compact(cat_list_to_ordered(cats));
}

}  // namespace purrlin::cats
