// Stored files: where they live and how they are replaced.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace purrlin::files {

namespace fs = std::filesystem;

// The data directory: $XDG_DATA_HOME/purrlin-pet when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/purrlin-pet. An unset or non-UTF-8 HOME stands as "." (so the path is relative
// to the working directory). Read afresh on every call.
fs::path app_data_dir();

// Missing: nothing at the path. Unreadable: something that is no stored file (a FIFO, a device, a
// directory, or more than the size cap); it may be set aside. Failed: the reading failed for a
// reason of the moment (too many open files, no permission, an I/O error); the file is left alone.
enum class ReadError { Missing, Unreadable, Failed };
struct ReadFailure {
  ReadError kind;
  std::string message;
};
// Stored files are small; this bounds what one read may take.
inline constexpr size_t STORED_FILE_MAX = size_t{16} * 1024 * 1024;
// The whole file as bytes: a regular file of at most `max_bytes` bytes, opened without blocking
// (a FIFO never stalls the caller).
std::expected<std::string, ReadFailure> read_file(const fs::path& path,
                                                  size_t max_bytes = STORED_FILE_MAX);

// Whether `bytes` is valid UTF-8.
bool is_valid_utf8(std::string_view bytes);

struct AtomicWriteOptions {
  // Counter that names the temporary sibling "<name>.<pid>.<seq>.tmp"; each owner may have its own.
  std::atomic<uint64_t>* counter = nullptr;
  // Copy the previous file to "<name>.bak" before replacing it.
  bool keep_backup = false;
  // Flush the data before the rename.
  bool sync = true;
  // Tries of the rename, 15 ms apart (another program may briefly hold the target).
  int rename_attempts = 1;
  // After the last failed rename, write the target in place rather than give up.
  bool write_in_place_when_rename_fails = false;
};

// Writes `bytes` to a temporary sibling and renames it over `target`, creating the directory first.
// A reader sees the old file or the new one whole. On failure the temporary file is removed and the
// error is the operating system's message.
std::expected<void, std::string> atomic_write(const fs::path& target, std::string_view bytes,
                                              const AtomicWriteOptions& opts = {});

// Opens (creating it when missing) a lock file for flock: never through a symlink, and only when it
// is a regular file. The descriptor, or the reason it could not be opened.
std::expected<int, std::string> open_lock_file(const fs::path& path);

// Writes `bytes` to `path` itself, never through a symlink: `fresh` makes a new file and fails
// with EEXIST on anything standing at the name, else an existing file is truncated. The error is
// the errno that stopped it.
std::expected<void, int> write_direct(const fs::path& path, std::string_view bytes, bool fresh);

// Copies `target` to "<target>.bak" the way atomic_write replaces a file. Best effort.
void copy_to_backup(const fs::path& target);

// Removes "<name>.<pid>.<seq>.tmp" files in `dir`, and in its folders down to `depth` levels,
// whose writing process no longer runs: what a crash in the middle of atomic_write leaves.
// Returns how many were removed.
size_t remove_stale_temporaries(const fs::path& dir, int depth = 0);

// Moves an unreadable file out of the way as "<name>.corrupt-<unix-ms>" and says so with one
// "[purrlin]" line. Returns the new path, or nothing when the file could not be moved.
std::optional<fs::path> set_aside_corrupt(const fs::path& path, std::string_view why);

// How a stored file that did not read is looked at again before it is set aside: an editor that
// writes it in place leaves it torn for a moment. `read` and `wait` are the file read and the pause
// between looks.
struct Settle {
  std::function<std::expected<std::string, ReadFailure>(const fs::path&)> read =
      [](const fs::path& p) { return read_file(p); };
  std::function<void(std::chrono::milliseconds)> wait = [](std::chrono::milliseconds d) {
    std::this_thread::sleep_for(d);
  };
  std::chrono::milliseconds pause{50};
  // Looks after the first one while the file keeps changing.
  int looks = 8;
};

// Why a file's bytes do not read as its record, or nothing when they do.
using Why = std::optional<std::string>;
using BytesCheck = std::function<Why(std::string_view bytes)>;
// The check of a reader that answers the record the bytes hold, or why they hold none.
template <class Read>
BytesCheck reads_with(Read read) {
  return [read](std::string_view bytes) -> Why {
    auto r = read(bytes);
    if (r) return std::nullopt;
    return std::move(r.error());
  };
}

struct Settled {
  std::optional<std::string> bytes;  // the file read whole after all: nothing was moved
  std::optional<fs::path> aside;     // where the file that stayed unreadable now lies
};

// Reads `path` again, then after a pause, and again while what it reads keeps changing (up to
// `settle.looks` pauses). The first look that `check` accepts is handed back and nothing moves; a
// file that stays unreadable is set aside (set_aside_corrupt). A file that went missing or could
// not be read at the moment is left where it is.
Settled set_aside_unless_it_settles(const fs::path& path, const BytesCheck& check,
                                    const Settle& settle = {});

}  // namespace purrlin::files
