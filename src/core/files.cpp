#include "core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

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

std::expected<std::string, ReadFailure> read_file(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    return std::unexpected(
        ReadFailure{err == ENOENT ? ReadError::Missing : ReadError::Unreadable, errno_text(err)});
  }
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return std::unexpected(ReadFailure{ReadError::Unreadable, errno_text(err)});
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

std::expected<void, std::string> atomic_write(const fs::path& target, std::string_view bytes,
                                              const AtomicWriteOptions& opts) {
  std::error_code ec;
  fs::path dir = target.parent_path();
  if (!dir.empty()) {
    fs::create_directories(dir, ec);
    if (ec) return std::unexpected(ec.message());
  }
  auto& counter = opts.counter ? *opts.counter : g_default_counter;
  uint64_t seq = counter.fetch_add(1);
  fs::path tmp = target;
  tmp += "." + std::to_string(::getpid()) + "." + std::to_string(seq) + ".tmp";

  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(errno_text(errno));
  size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      return std::unexpected(errno_text(err));
    }
    off += static_cast<size_t>(n);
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
  if (opts.keep_backup && fs::exists(target, ec)) {
    fs::path bak = target;
    bak += ".bak";
    fs::copy_file(target, bak, fs::copy_options::overwrite_existing, ec);  // best effort
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return std::unexpected(errno_text(err));
  }
  return {};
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

}  // namespace purrlin::files
