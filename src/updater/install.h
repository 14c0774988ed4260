// Installing an update on Linux. The download is a tarball holding the installed layout (the
// application executable and the entry that starts it); it is installed only when the manifest
// gave its SHA-256 and the download matches it. The layout is replaced in the running executable's
// own directory, when the user can write there: each new file is copied beside the old one under a
// private name, each old one renamed to "<name>.bak" and the new one renamed into place, and the
// new entry started with --wait-pid. A failed step puts every old file back; a killed one is
// finished or undone at the next start (updater/swap.h).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/entry.h"
#include "updater/endpoints.h"
#include "updater/manifest.h"
#include "updater/swap.h"

namespace purrlin::updater {

namespace fs = std::filesystem;

struct DownloadRequest {
  std::string url;
  fs::path to;
  long connect_timeout_s = 4;
  std::string user_agent;
  std::optional<uint64_t> expected_size;
};

// What an installation does to the system, one interface so that each step can be made to fail.
class InstallOps {
 public:
  virtual ~InstallOps() = default;
  // A new private folder below `parent` (created for this user alone when missing).
  virtual std::expected<fs::path, std::string> make_work_dir(const fs::path& parent) = 0;
  // Failure: the transfer's own error line, possibly empty.
  virtual std::expected<void, std::string> download(const DownloadRequest& request) = 0;
  virtual std::optional<std::string> sha256(const fs::path& file) = 0;
  virtual std::expected<void, std::string> extract(const fs::path& archive,
                                                   const fs::path& dir) = 0;
  // Copies `file` into `dir` under a fresh STAGING_PREFIX name, executable and flushed to disk.
  virtual std::expected<fs::path, std::string> stage_copy(const fs::path& file,
                                                          const fs::path& dir) = 0;
  // rename(2): atomic, and never moves a file into a directory.
  virtual std::expected<void, std::string> rename(const fs::path& from, const fs::path& to) = 0;
  // Replaces `file` with `text`: a reader finds the old text or the new one, whole.
  virtual std::expected<void, std::string> write_text(const fs::path& file,
                                                      std::string_view text) = 0;
  // Removes a file or a folder with everything in it; failures are ignored.
  virtual void remove(const fs::path& path) = 0;
  virtual bool writable_dir(const fs::path& dir) = 0;
  // Starts `exe --wait-pid <pid>` without waiting for it.
  virtual std::expected<void, std::string> launch(const fs::path& exe, int64_t pid) = 0;
};

// The real operations: mkdtemp, the shared HTTPS client, tar, rename(2), a detached child.
InstallOps& system_install_ops();

struct InstallRequest {
  UpdateInfo info;  // the installer's own last check, never a page's copy
  Endpoints endpoints;
  fs::path executable;   // the running executable; its folder holds the installed layout
  fs::path work_parent;  // a per-user folder for the work folders
  int64_t pid = 0;
  std::string app_version;
  std::function<void(std::string_view stage, std::string_view message)> progress;
  std::function<void(const std::string& url)> open_page;
};

enum class InstallOutcome {
  UpToDate,    // nothing newer: told so
  OpenedPage,  // no digest, or the directory is not ours to write: the release page is open
  Relaunched,  // the new executable is in place and starting; this process should quit now
};

std::expected<InstallOutcome, std::string> install_update(const InstallRequest& request,
                                                          InstallOps& ops);

// The swap on its own: the PACKAGED_FILES in `from` replace those in `to`, then `launch` starts
// the new entry; each step as updater/swap.h describes.
std::expected<void, std::string> swap_layout(const fs::path& from, const fs::path& to, int64_t pid,
                                             InstallOps& ops);

}  // namespace purrlin::updater
