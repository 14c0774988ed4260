// Removes this program's old per-tool-call hook entries from the hook files of three coding agents
// in the home folder. The files belong to the user and to those agents: only entries that are
// recognisably ours are cut out of the text, everything else keeps its bytes, and a file is only
// replaced after a verified backup beside it.
#pragma once

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "core/json.h"

namespace purrlin::agent {

namespace fs = std::filesystem;

// An entry that runs this executable as "--hook --source <agent_name>" through one of the
// command keys (tried in order); the executable may be quoted or written bare.
bool is_own_hook_entry(const json::Value& entry, std::string_view agent_name,
                       std::span<const std::string_view> command_keys);

// A regular file of at most 2 MiB whose every folder up to `home` is a real folder (no symbolic
// link); false for anything outside `home`.
bool hook_file_is_safe(const fs::path& home, const fs::path& path);

// A free name beside `path`: "<name>.purrlin-<label>-<pid>-<ns>[-i|-x].<extension>".
fs::path sibling_scratch_path(const fs::path& path, std::string_view label,
                              std::string_view extension);

enum class HookAgent { Antigravity, Cursor, Copilot };
enum class CleanResult { Skipped, Unchanged, Cleaned };

// One hook file of one agent: own entries cut out (with the groups and events they leave empty),
// a backup "<name>.purrlin-backup-...bak" written and verified, the file replaced atomically
// with its old permissions. Any doubt skips the file untouched.
CleanResult clean_agent_hook_file(const fs::path& home, const fs::path& path, HookAgent agent);

// The two halves of clean_agent_hook_file. Reading and deciding is apart from writing, since the
// user may change the file in between: the write then leaves their version in place.
struct HookCleanup {
  std::string old_bytes;
  std::string new_bytes;
  unsigned mode = 0644;
};
// What the cleaned file would hold, or Skipped/Unchanged.
std::expected<HookCleanup, CleanResult> plan_hook_cleanup(const fs::path& home,
                                                          const fs::path& path, HookAgent agent);
// Writes the planned bytes unless the file no longer holds `old_bytes`.
CleanResult commit_hook_cleanup(const fs::path& path, const HookCleanup& plan);

// The three agents' files below `home`: ~/.gemini/config/hooks.json, ~/.cursor/hooks.json and
// up to 32 *.json files in ~/.copilot/hooks.
void cleanup_stale_agent_hooks(const fs::path& home);
// The start-up step: the same below $HOME; nothing when HOME is not set.
void cleanup_stale_agent_hooks();

}  // namespace purrlin::agent
