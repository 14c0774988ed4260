#include "core/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/clock.h"
#include "core/log.h"

namespace purrlin::files {

namespace {
std::atomic<uint64_t> g_default_counter{0};

std::string errno_text(int err) {
  return std::strerror(err);
}
}  // namespace

bool is_valid_utf8(std::string_view s) {
  size_t i = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  while (i < s.size()) {
    unsigned char c = p[i];
    size_t len;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

fs::path app_data_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/' && is_valid_utf8(xdg)) return fs::path(xdg) / "purrlin-pet";
  const char* home = std::getenv("HOME");
  fs::path base = (home && is_valid_utf8(home)) ? fs::path(home) : fs::path(".");
  return base / ".local" / "share" / "purrlin-pet";
}

namespace {
ReadFailure not_stored(const struct stat& st, size_t max_bytes) {
  if (!S_ISREG(st.st_mode)) return {ReadError::Unreadable, "not a regular file"};
  return {ReadError::Unreadable, "larger than " + std::to_string(max_bytes) + " bytes"};
}
bool fits(const struct stat& st, size_t max_bytes) {
  return S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= max_bytes;
}
}  // namespace

std::expected<std::string, ReadFailure> read_file(const fs::path& path, size_t max_bytes) {
  // Looked at before opening, so that a device or a FIFO is never opened at all.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    int err = errno;
    ReadError kind = err == ENOENT  ? ReadError::Missing
                     : err == ELOOP ? ReadError::Unreadable
                                    : ReadError::Failed;
    return std::unexpected(ReadFailure{kind, errno_text(err)});
  }
  if (!fits(st, max_bytes)) return std::unexpected(not_stored(st, max_bytes));
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    int err = errno;
    return std::unexpected(
        ReadFailure{err == ENOENT ? ReadError::Missing : ReadError::Failed, errno_text(err)});
  }
  // The path may have been replaced between the two looks.
  if (::fstat(fd, &st) != 0 || !fits(st, max_bytes)) {
    ::close(fd);
    return std::unexpected(not_stored(st, max_bytes));
  }
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return std::unexpected(ReadFailure{ReadError::Failed, errno_text(err)});
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (out.size() > max_bytes) {  // grew while being read
      ::close(fd);
      st.st_size = static_cast<off_t>(out.size());
      return std::unexpected(not_stored(st, max_bytes));
    }
  }
  ::close(fd);
  return out;
}

std::expected<int, std::string> open_lock_file(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(errno_text(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::unexpected(path.filename().string() + " is not a regular file");
  }
  return fd;
}

namespace {
// A new file under a name of its own: never an existing file, never through a symlink.
std::expected<std::pair<int, fs::path>, std::string> create_temporary(
    const fs::path& target, std::atomic<uint64_t>& counter) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    fs::path tmp = target;
    tmp += "." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1)) + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return std::pair{fd, tmp};
    if (errno != EEXIST) return std::unexpected(errno_text(errno));
  }
  return std::unexpected(errno_text(EEXIST));
}
}  // namespace

namespace {
// Writes every byte, going on after interruptions: 0, or the errno that stopped it.
int write_all(int fd, std::string_view bytes) {
  size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    off += static_cast<size_t>(n);
  }
  return 0;
}
}  // namespace

std::expected<void, int> write_direct(const fs::path& path, std::string_view bytes, bool fresh) {
  int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (fresh ? O_EXCL : O_TRUNC);
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return std::unexpected(errno);
  if (int e = write_all(fd, bytes); e != 0) {
    ::close(fd);
    return std::unexpected(e);
  }
  if (::close(fd) != 0) return std::unexpected(errno);
  return {};
}

namespace {
// Create or truncate `target` and write `bytes` into it, never through a symlink.
std::expected<void, std::string> write_in_place(const fs::path& target, std::string_view bytes) {
  auto w = write_direct(target, bytes, false);
  if (!w) return std::unexpected(errno_text(w.error()));
  return {};
}
}  // namespace

void copy_to_backup(const fs::path& target) {
  static std::atomic<uint64_t> counter{0};
  auto bytes = read_file(target);
  if (!bytes) return;
  fs::path bak = target;
  bak += ".bak";
  (void)atomic_write(bak, *bytes, {.counter = &counter, .keep_backup = false, .sync = false});
}

std::expected<void, std::string> atomic_write(const fs::path& target, std::string_view bytes,
                                              const AtomicWriteOptions& opts) {
  std::error_code ec;
  fs::path dir = target.parent_path();
  if (!dir.empty()) {
    fs::create_directories(dir, ec);
    if (ec) return std::unexpected(ec.message());
  }
  auto created = create_temporary(target, opts.counter ? *opts.counter : g_default_counter);
  if (!created) return std::unexpected(created.error());
  auto [fd, tmp] = *created;
  if (int e = write_all(fd, bytes); e != 0) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return std::unexpected(errno_text(e));
  }
  if (opts.sync && ::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return std::unexpected(errno_text(err));
  }
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return std::unexpected(errno_text(err));
  }
  if (opts.keep_backup) copy_to_backup(target);
  int err = 0;
  for (int attempt = 0; attempt < std::max(1, opts.rename_attempts); ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(15));
    if (::rename(tmp.c_str(), target.c_str()) == 0) return {};
    err = errno;
  }
  ::unlink(tmp.c_str());
  if (!opts.write_in_place_when_rename_fails) return std::unexpected(errno_text(err));
  auto direct = write_in_place(target, bytes);
  if (direct) return {};
  return std::unexpected("rename: " + errno_text(err) + "; direct write: " + direct.error());
}

namespace {
bool all_digits(std::string_view s) {
  return !s.empty() && std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
}
// The writer's pid of "<name>.<pid>.<seq>.tmp", or 0 when the name is not one of ours.
pid_t temporary_owner(std::string_view name) {
  if (!name.ends_with(".tmp")) return 0;
  name.remove_suffix(4);
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || !all_digits(name.substr(dot + 1))) return 0;
  name = name.substr(0, dot);
  dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return 0;
  auto pid = name.substr(dot + 1);
  if (!all_digits(pid) || pid.size() > 9) return 0;
  return static_cast<pid_t>(std::stol(std::string(pid)));
}
}  // namespace

size_t remove_stale_temporaries(const fs::path& dir, int depth) {
  size_t removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind_ec;
    auto kind = it->symlink_status(kind_ec).type();  // a link is never followed
    if (kind == fs::file_type::directory) {
      if (depth > 0) removed += remove_stale_temporaries(it->path(), depth - 1);
      continue;
    }
    pid_t pid = temporary_owner(it->path().filename().string());
    if (pid <= 0 || pid == ::getpid()) continue;
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // still runs, or not ours to judge
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

std::optional<fs::path> set_aside_corrupt(const fs::path& path, std::string_view why) {
  fs::path aside = path;
  aside += ".corrupt-" + std::to_string(clock::unix_time_ms());
  if (::rename(path.c_str(), aside.c_str()) != 0) {
    log_line("could not set aside unreadable " + path.string() + ": " + errno_text(errno));
    return std::nullopt;
  }
  log_line("unreadable " + path.filename().string() + " (" + std::string(why) + ") set aside as " +
           aside.string());
  return aside;
}

Settled set_aside_unless_it_settles(const fs::path& path, const BytesCheck& check,
                                    const Settle& settle) {
  std::optional<std::string> seen;  // what the previous look found: the bytes, or why none
  std::string why;
  for (int look = 0;; ++look) {
    if (look > 0) settle.wait(settle.pause);
    auto bytes = settle.read(path);
    std::string now;
    if (bytes) {
      auto bad = check(*bytes);
      if (!bad) return {std::move(*bytes), std::nullopt};
      why = *bad;
      now = "b" + *bytes;
    } else if (bytes.error().kind == ReadError::Unreadable) {
      why = bytes.error().message;
      now = "e" + why;
    } else {
      return {};  // gone, or not readable at the moment: nothing to keep aside
    }
    if (seen == now || look >= settle.looks) break;
    seen = std::move(now);
  }
  return {std::nullopt, set_aside_corrupt(path, why)};
}

}  // namespace purrlin::files
