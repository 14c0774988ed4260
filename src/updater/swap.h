// The swap of the installed layout, as the disk records it: a journal beside the executables says
// how far a swap got, so that the next start of either executable can finish a swap that a
// killed process left half done, or undo it, and clear what it left. The entry calls the recovery
// on every start, so when nothing was left it costs a few stat calls and takes no lock.
//
// A swap runs under an exclusive lock on the install folder and goes:
//   1. journal "stage"; stale backups removed; each new file copied in under a STAGING_PREFIX name;
//   2. journal "forward" with each packaged file and its staged copy: from here the swap is done
//      forward (the staged copies are whole and flushed);
//   3. each packaged file renamed to "<name>.bak" and its staged copy renamed into its place;
//   4. the new entry started; the backups removed; the journal removed.
// A step that fails rewrites the journal as "back" and puts each backup back.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/entry.h"

namespace purrlin::updater {

namespace fs = std::filesystem;

// The files of the installed layout, at the tarball's top level and beside each other once
// installed, in the order they are swapped; the entry (last) is what starts the new version.
inline constexpr std::array<std::string_view, 2> PACKAGED_FILES = {entry::APP_EXECUTABLE,
                                                                   entry::ENTRY_EXECUTABLE};
inline constexpr std::string_view STAGING_PREFIX = ".purrlin-update-";
inline constexpr std::string_view SWAP_JOURNAL = ".purrlin-swap.journal";

inline fs::path backup_of(fs::path p) {
  return p += ".bak";
}

struct SwapJournal {
  enum class Mode { Stage, Forward, Back };
  Mode mode = Mode::Stage;
  std::vector<std::pair<std::string, std::string>> staged;  // packaged file, its staged copy
};

std::string journal_text(const SwapJournal& j);
// Nothing for a text this swap never writes.
std::optional<SwapJournal> parse_journal(std::string_view text);

// An exclusive lock on a folder, held while the object lives; never inherited by a child.
class FolderLock {
 public:
  FolderLock(const fs::path& dir, bool wait);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

enum class RecoverScope {
  Quick,     // only when a journal stands or a packaged file is missing
  Thorough,  // also clears backups and staged copies left without a journal
};

// Finishes or undoes the swap a killed process left in `dir` and clears its backups, staged copies
// and journal. Skipped while another process holds the folder's lock (a swap under way). Returns
// a line for the log when it did something or could not.
std::optional<std::string> recover_swap(const fs::path& dir, RecoverScope scope);

}  // namespace purrlin::updater
