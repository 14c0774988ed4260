#include "updater/swap.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "core/files.h"

namespace purrlin::updater {

namespace {

constexpr std::string_view MODE_NAMES[] = {"stage", "forward", "back"};

bool stands(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

bool is_file(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool packaged(std::string_view name) {
  return std::ranges::find(PACKAGED_FILES, name) != PACKAGED_FILES.end();
}

std::string rename_to(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return {};
  return from.filename().string() + " -> " + to.filename().string() + ": " + std::strerror(errno);
}

void discard(const fs::path& p) {
  std::error_code ec;
  fs::remove_all(p, ec);
}

// Each backup back in its place, each staged copy gone. The failures, or nothing.
std::string roll_back(const fs::path& dir, const SwapJournal& j) {
  std::string failed;
  for (auto it = j.staged.rbegin(); it != j.staged.rend(); ++it) {
    const fs::path target = dir / it->first;
    if (is_file(backup_of(target))) {
      if (auto e = rename_to(backup_of(target), target); !e.empty()) failed += e + "; ";
    }
    discard(dir / it->second);
  }
  return failed;
}

// Each staged copy that is not yet in its place put there, the old file going to its backup.
std::string roll_forward(const fs::path& dir, const SwapJournal& j) {
  for (const auto& [name, staged] : j.staged) {
    const fs::path target = dir / name;
    if (!is_file(dir / staged)) {
      if (!is_file(target)) return name + " and its new copy are both missing";
      continue;
    }
    if (stands(target)) {
      if (auto e = rename_to(target, backup_of(target)); !e.empty()) return e;
    }
    if (auto e = rename_to(dir / staged, target); !e.empty()) return e;
  }
  return {};
}

// Leftovers once no swap is under way: a missing packaged file comes back from its backup, every
// other backup and every staged copy goes.
void clear_leftovers(const fs::path& dir) {
  for (auto name : PACKAGED_FILES) {
    const fs::path target = dir / name;
    if (!stands(target) && is_file(backup_of(target))) (void)rename_to(backup_of(target), target);
    if (stands(target)) discard(backup_of(target));
  }
  // The journal's own temporaries too: a kill may land while it is being replaced.
  const std::string journal_temp = std::string(SWAP_JOURNAL) + ".";
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(STAGING_PREFIX) || name.starts_with(journal_temp)) discard(e.path());
  }
}

}  // namespace

std::string journal_text(const SwapJournal& j) {
  std::string out(MODE_NAMES[static_cast<size_t>(j.mode)]);
  out += '\n';
  for (const auto& [name, staged] : j.staged) {
    out += name;
    out += ' ';
    out += staged;
    out += '\n';
  }
  return out;
}

std::optional<SwapJournal> parse_journal(std::string_view text) {
  SwapJournal j;
  bool first = true;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    if (nl == std::string_view::npos) return std::nullopt;  // cut short
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl + 1);
    if (first) {
      auto it = std::ranges::find(MODE_NAMES, line);
      if (it == std::end(MODE_NAMES)) return std::nullopt;
      j.mode = static_cast<SwapJournal::Mode>(it - std::begin(MODE_NAMES));
      first = false;
      continue;
    }
    size_t sp = line.find(' ');
    if (sp == std::string_view::npos) return std::nullopt;
    std::string_view name = line.substr(0, sp), staged = line.substr(sp + 1);
    if (!packaged(name) || !staged.starts_with(STAGING_PREFIX) ||
        staged.find('/') != std::string_view::npos)
      return std::nullopt;
    j.staged.emplace_back(name, staged);
  }
  if (first) return std::nullopt;
  return j;
}

FolderLock::FolderLock(const fs::path& dir, bool wait) {
  fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  int r;
  do {
    r = ::flock(fd_, LOCK_EX | (wait ? 0 : LOCK_NB));
  } while (r != 0 && errno == EINTR);
  held_ = r == 0;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> recover_swap(const fs::path& dir, RecoverScope scope) {
  const fs::path journal = dir / SWAP_JOURNAL;
  if (scope == RecoverScope::Quick && !stands(journal) &&
      std::ranges::all_of(PACKAGED_FILES, [&](auto name) { return stands(dir / name); }))
    return std::nullopt;
  FolderLock lock(dir, false);
  if (!lock.held()) return std::nullopt;  // a swap under way, or no folder to look at

  std::string report;
  if (stands(journal)) {
    auto text = files::read_file(journal, 64ULL * 1024);
    auto j = text ? parse_journal(*text) : std::nullopt;
    // Nothing is moved before the journal says "forward", so a journal that does not read is one
    // whose swap never got that far.
    SwapJournal plan = j.value_or(SwapJournal{});
    if (plan.mode == SwapJournal::Mode::Forward) {
      if (auto failed = roll_forward(dir, plan); failed.empty()) {
        report = "finished the update that was cut short";
      } else {
        plan.mode = SwapJournal::Mode::Back;
        (void)files::atomic_write(journal, journal_text(plan));
        report = "could not finish the update that was cut short (" + failed + ")";
      }
    }
    if (plan.mode != SwapJournal::Mode::Forward) {
      if (auto failed = roll_back(dir, plan); !failed.empty())
        return report + (report.empty() ? "" : "; ") +
               "could not put the previous version back: " + failed;
      if (report.empty())
        report = "undid the update that was cut short";
      else
        report += "; the previous version is back";
    }
    std::error_code ec;
    fs::remove(journal, ec);
  }
  const bool missing =
      std::ranges::any_of(PACKAGED_FILES, [&](auto name) { return !stands(dir / name); });
  clear_leftovers(dir);
  if (missing && report.empty()) report = "put back the program files an update left aside";
  if (report.empty()) return std::nullopt;
  return "[updater] " + report + " in " + dir.string();
}

}  // namespace purrlin::updater
