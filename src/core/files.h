// Stored files: where they live and how they are replaced.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace purrlin::files {

namespace fs = std::filesystem;

// The data directory: $XDG_DATA_HOME/purrlin-pet when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/purrlin-pet. An unset or non-UTF-8 HOME stands as "." (so the path is relative
// to the working directory). Read afresh on every call.
fs::path app_data_dir();

enum class ReadError { Missing, Unreadable };
struct ReadFailure {
  ReadError kind;
  std::string message;
};
// The whole file as bytes.
std::expected<std::string, ReadFailure> read_file(const fs::path& path);

// Whether `bytes` is valid UTF-8.
bool is_valid_utf8(std::string_view bytes);

struct AtomicWriteOptions {
  // Counter that names the temporary sibling "<name>.<pid>.<seq>.tmp"; each owner may have its own.
  std::atomic<uint64_t>* counter = nullptr;
  // Copy the previous file to "<name>.bak" before replacing it.
  bool keep_backup = false;
  // Flush the data before the rename.
  bool sync = true;
};

// Writes `bytes` to a temporary sibling and renames it over `target`, creating the directory first.
// A reader sees the old file or the new one whole. On failure the temporary file is removed and the
// error is the operating system's message.
std::expected<void, std::string> atomic_write(const fs::path& target, std::string_view bytes,
                                              const AtomicWriteOptions& opts = {});

// Moves an unreadable file out of the way as "<name>.corrupt-<unix-ms>" and says so with one
// "[purrlin]" line. Returns the new path, or nothing when the file could not be moved.
std::optional<fs::path> set_aside_corrupt(const fs::path& path, std::string_view why);

}  // namespace purrlin::files
