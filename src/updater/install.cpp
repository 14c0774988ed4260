#include "updater/install.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/digest.h"
#include "core/files.h"
#include "core/http_client.h"
#include "core/process.h"
#include "core/text.h"

namespace purrlin::updater {

namespace {

constexpr std::string_view ARCHIVE_NAME = "Purrlin-update.tar.gz";
constexpr std::string_view WORK_PREFIX = "update-";
// Without a size in the manifest, a download stops here.
constexpr uint64_t MAX_DOWNLOAD_BYTES = 512ull * 1024 * 1024;

std::string errno_text(int e) {
  return std::strerror(e);
}

class SystemOps final : public InstallOps {
 public:
  std::expected<fs::path, std::string> make_work_dir(const fs::path& parent) override {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) return std::unexpected(ec.message());
    fs::permissions(parent, fs::perms::owner_all, ec);
    if (ec) return std::unexpected(ec.message());
    // Work folders of installations cut short (the app killed mid-download) go first.
    for (const auto& entry : fs::directory_iterator(parent, ec)) {
      if (entry.path().filename().string().starts_with(WORK_PREFIX)) remove(entry.path());
    }
    std::string tmpl = (parent / (std::string(WORK_PREFIX) + "XXXXXX")).string();
    if (::mkdtemp(tmpl.data()) == nullptr) return std::unexpected(errno_text(errno));
    return fs::path(tmpl);
  }

  std::expected<void, std::string> download(const DownloadRequest& r) override {
    http_client::Request req;
    req.url = r.url;
    req.headers = {"User-Agent: " + r.user_agent};
    req.connect_timeout_s = r.connect_timeout_s;
    req.max_time_s = 180;
    req.speed_floor = http_client::SpeedFloor{30720, 6};
    req.max_body_bytes = std::min(r.expected_size.value_or(MAX_DOWNLOAD_BYTES), MAX_DOWNLOAD_BYTES);
    req.output_file = r.to;
    auto res = http_client::perform(req);
    if (!res) return std::unexpected(res.error().message);
    return {};
  }

  std::optional<std::string> sha256(const fs::path& file) override {
    return digest::sha256_file_hex(file);
  }

  std::expected<void, std::string> extract(const fs::path& archive, const fs::path& dir) override {
    auto r = process::run_and_wait({"tar", "-xzf", archive.string(), "-C", dir.string()});
    if (!r) return std::unexpected(r.error());
    if (*r != 0) return std::unexpected("tar exited with " + std::to_string(*r));
    return {};
  }

  std::expected<fs::path, std::string> stage_copy(const fs::path& file,
                                                  const fs::path& dir) override {
    int in = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return std::unexpected(errno_text(errno));
    std::string tmpl = (dir / (std::string(STAGING_PREFIX) + "XXXXXX")).string();
    int out = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (out < 0) {
      int e = errno;
      ::close(in);
      return std::unexpected(errno_text(e));
    }
    char buf[1 << 16];
    int failed = 0;
    for (;;) {
      ssize_t n = ::read(in, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failed = errno;
      if (n <= 0) break;
      for (ssize_t done = 0; done < n && !failed;) {
        ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
        if (w < 0 && errno != EINTR) failed = errno;
        if (w > 0) done += w;
      }
      if (failed) break;
    }
    if (!failed && ::fchmod(out, 0755) != 0) failed = errno;
    if (!failed && ::fsync(out) != 0) failed = errno;
    ::close(in);
    if (::close(out) != 0 && !failed) failed = errno;
    if (failed) {
      ::unlink(tmpl.c_str());
      return std::unexpected(errno_text(failed));
    }
    return fs::path(tmpl);
  }

  std::expected<void, std::string> rename(const fs::path& from, const fs::path& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(errno_text(errno));
    return {};
  }

  std::expected<void, std::string> write_text(const fs::path& file,
                                              std::string_view text) override {
    return files::atomic_write(file, text);
  }

  void remove(const fs::path& path) override {
    std::error_code ec;
    fs::remove_all(path, ec);
  }

  bool writable_dir(const fs::path& dir) override { return ::access(dir.c_str(), W_OK) == 0; }

  std::expected<void, std::string> launch(const fs::path& exe, int64_t pid) override {
    if (!process::spawn_detached({exe.string(), "--wait-pid", std::to_string(pid)}))
      return std::unexpected(std::string("无法启动 ") + exe.string());
    return {};
  }
};

bool regular_file(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() == fs::file_type::regular;
}

// The download loop: the archive from the first address that gives one with the digest `sha256`,
// or the last address's failure.
std::expected<void, std::string> fetch_verified(const InstallRequest& r, InstallOps& ops,
                                                const std::vector<std::string>& urls,
                                                const fs::path& archive, std::string_view sha256) {
  const std::string& version = r.info.latest_version;
  std::string last_error;
  for (size_t attempt = 0; attempt < urls.size(); ++attempt) {
    const std::string& url = urls[attempt];
    const std::string label = r.endpoints.mirror_label(url);
    std::string message = attempt == 0 ? std::string("正在") : "主线路不可用，正在切换" + label;
    message += "下载 Linux v";
    message += version;
    message += "...";
    r.progress("downloading", message);
    ops.remove(archive);
    auto got = ops.download({.url = url,
                             .to = archive,
                             .connect_timeout_s = attempt == 0 ? 4 : 5,
                             .user_agent = "Purrlin/" + r.app_version,
                             .expected_size = r.info.asset_size});
    if (!got) {
      std::string_view why = text::trim(got.error());
      last_error =
          label + (why.empty() ? std::string(" (下载中断)") : " (" + std::string(why) + ")");
      continue;
    }
    r.progress("verifying", "正在校验安装包完整性...");
    auto sum = ops.sha256(archive);
    if (!sum) {
      last_error = label + " (无法校验 SHA-256)";
      continue;
    }
    if (text::ascii_lower(*sum) != text::ascii_lower(sha256)) {
      last_error = label + " (SHA-256 校验未通过)";
      continue;
    }
    return {};
  }
  return std::unexpected("所有更新镜像均下载失败（最后错误：" + last_error +
                         "），请检查网络或前往官网/夸克网盘手动下载");
}

// A swap from its journal's "forward" on: the old files go to their backups, the staged copies
// take their places, the new entry starts. A failed step rewrites the journal as "back" and puts
// the backups back; a backup that cannot go back stays with the journal, for the next start.
std::expected<void, std::string> swap_forward(const fs::path& to, int64_t pid, InstallOps& ops,
                                              SwapJournal plan) {
  const fs::path journal = to / SWAP_JOURNAL;
  auto undo = [&](std::string message) -> std::expected<void, std::string> {
    plan.mode = SwapJournal::Mode::Back;
    (void)ops.write_text(journal, journal_text(plan));
    bool whole = true;
    for (auto it = plan.staged.rbegin(); it != plan.staged.rend(); ++it) {
      const fs::path target = to / it->first;
      std::error_code ec;
      if (fs::is_regular_file(fs::symlink_status(backup_of(target), ec))) {
        if (auto back = ops.rename(backup_of(target), target); !back) {
          message += "；当前版本留在 " + backup_of(target).string();
          whole = false;
        }
      }
      ops.remove(to / it->second);
    }
    if (whole) ops.remove(journal);
    return std::unexpected(std::move(message));
  };
  for (const auto& [name, staged] : plan.staged) {
    const fs::path target = to / name;
    if (auto kept = ops.rename(target, backup_of(target)); !kept)
      return undo("备份当前版本失败: " + kept.error());
    if (auto placed = ops.rename(to / staged, target); !placed)
      return undo("替换程序失败: " + placed.error());
  }
  if (auto started = ops.launch(to / entry::ENTRY_EXECUTABLE, pid); !started)
    return undo("启动新版本失败: " + started.error());
  for (const auto& entry : plan.staged) ops.remove(backup_of(to / entry.first));
  ops.remove(journal);
  return {};
}

}  // namespace

InstallOps& system_install_ops() {
  static SystemOps ops;
  return ops;
}

std::expected<void, std::string> swap_layout(const fs::path& from, const fs::path& to, int64_t pid,
                                             InstallOps& ops) {
  FolderLock lock(to, true);
  if (!lock.held()) return std::unexpected("无法锁定安装目录: " + to.string());
  const fs::path journal = to / SWAP_JOURNAL;
  SwapJournal plan;
  // Until the journal says "forward", giving up means removing what was staged.
  auto abandon = [&](std::string message) -> std::expected<void, std::string> {
    for (const auto& entry : plan.staged) ops.remove(to / entry.second);
    ops.remove(journal);
    return std::unexpected(std::move(message));
  };
  if (auto noted = ops.write_text(journal, journal_text(plan)); !noted)
    return std::unexpected("写入更新记录失败: " + noted.error());
  // A backup found now is an older one: none may stand where this swap's backups go.
  for (auto name : PACKAGED_FILES) {
    ops.remove(backup_of(to / name));
    std::error_code ec;
    if (fs::exists(fs::symlink_status(backup_of(to / name), ec)))
      return abandon("备份当前版本失败: 无法删除旧的 " + backup_of(to / name).string());
  }
  for (auto name : PACKAGED_FILES) {
    auto copy = ops.stage_copy(from / name, to);
    if (!copy) return abandon("复制新版本失败: " + copy.error());
    plan.staged.emplace_back(std::string(name), copy->filename().string());
  }
  plan.mode = SwapJournal::Mode::Forward;
  if (auto noted = ops.write_text(journal, journal_text(plan)); !noted)
    return abandon("写入更新记录失败: " + noted.error());
  return swap_forward(to, pid, ops, std::move(plan));
}

std::expected<InstallOutcome, std::string> install_update(const InstallRequest& r,
                                                          InstallOps& ops) {
  const UpdateInfo& info = r.info;
  if (!info.has_update) {
    r.progress("up_to_date", "已是最新版本 v" + info.current_version);
    return InstallOutcome::UpToDate;
  }
  const std::string page = release_page_for(r.endpoints, info.release_url);
  // Nothing is installed that cannot be checked, nor where the user cannot write.
  if (!info.asset_sha256 || !ops.writable_dir(r.executable.parent_path())) {
    r.open_page(page);
    return InstallOutcome::OpenedPage;
  }
  const std::string& sha256 = *info.asset_sha256;
  const auto urls = candidate_urls(info, r.endpoints);
  if (urls.empty()) return std::unexpected(std::string("未找到匹配的 Linux 更新包"));

  auto work = ops.make_work_dir(r.work_parent);
  if (!work) return std::unexpected(work.error());
  auto fail = [&](std::string message) {
    ops.remove(*work);
    return std::unexpected(std::move(message));
  };
  const fs::path archive = *work / ARCHIVE_NAME;
  if (auto got = fetch_verified(r, ops, urls, archive, sha256); !got) return fail(got.error());

  const fs::path extracted = *work / "extracted";
  std::error_code ec;
  fs::create_directories(extracted, ec);
  if (ec) return fail(ec.message());
  if (auto x = ops.extract(archive, extracted); !x) return fail("解压更新包失败");
  for (auto name : PACKAGED_FILES) {
    if (!regular_file(extracted / name)) return fail("更新包内未找到 purrlin 程序");
  }

  r.progress("installing", "正在安装 v" + info.latest_version + " 并重启...");
  if (auto swapped = swap_layout(extracted, r.executable.parent_path(), r.pid, ops); !swapped)
    return fail(swapped.error());
  ops.remove(*work);
  return InstallOutcome::Relaunched;
}

}  // namespace purrlin::updater
