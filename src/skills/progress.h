// The activities' progress files, "fishing.json" and "knitting.json" in the data directory, each
// with a ".bak" copy. What a page sends is merged with what is stored so that counters never go
// down, unlocks never go away and a blank snapshot never wipes stored progress.
#pragma once

#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "core/json.h"

namespace purrlin::skills {

enum class Activity { Fishing, Knitting };

// Whether a value is the activity's progress: an object with one of its known keys, whose known
// fields read (a flag a boolean, a count a number, a bag or catch table an object of numbers).
bool is_fishing_progress(const json::Value& v);
bool is_knitting_progress(const json::Value& v);

using ProgressValidator = bool (*)(const json::Value&);

// The file's value: nothing when it is missing, not UTF-8, blank, not JSON or not progress. A
// leading byte-order mark and white space around the text are allowed.
std::optional<json::Value> read_progress_file(const std::filesystem::path& path,
                                              ProgressValidator valid);
// The file, else its ".bak".
std::optional<json::Value> read_progress_with_backup(const std::filesystem::path& path,
                                                     ProgressValidator valid);
// Writes `value` (pretty, sorted keys). The previous content, when it was valid, becomes the
// ".bak"; a missing or invalid ".bak" is seeded with the new content. A failed backup is ignored.
std::expected<void, std::string> write_progress_file(const std::filesystem::path& path,
                                                     const json::Value& value,
                                                     ProgressValidator valid);

// The merges; a side that is not an object counts as absent. The result is always an object.
json::Value merge_fishing_progress(const std::optional<json::Value>& stored,
                                   const std::optional<json::Value>& incoming);
json::Value merge_knitting_progress(const std::optional<json::Value>& stored,
                                    const std::optional<json::Value>& incoming);

// The two files of one data directory, each behind a lock shared by this process's threads and,
// through a lock file, by other processes.
class ProgressFiles {
 public:
  explicit ProgressFiles(std::filesystem::path dir);

  std::filesystem::path path(Activity a) const;
  // The stored snapshot, normalised by a merge with nothing; nothing when no file reads.
  std::optional<json::Value> load(Activity a);
  // Read, merge with `incoming`, write: the merged snapshot, or why it could not be stored (the
  // files then keep what they held).
  std::expected<json::Value, std::string> sync(Activity a, const json::Value& incoming);

 private:
  std::filesystem::path dir_;
  std::mutex fishing_mutex_;
  std::mutex knitting_mutex_;
};

}  // namespace purrlin::skills
