#include "updater/install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/digest.h"
#include "core/process.h"
#include "temp_dir.h"

using namespace purrlin::updater;
namespace fs = std::filesystem;

namespace {

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// The real operations, except that the download copies a prepared archive, the launch is only
// recorded, and the step named in `fail_at` fails ("rename#2": the second rename).
class FaultyOps : public InstallOps {
 public:
  FaultyOps(fs::path archive, std::string fail_at)
      : archive_(std::move(archive)), fail_at_(std::move(fail_at)) {}

  std::vector<std::string> steps;
  std::vector<std::string> urls;
  std::optional<std::pair<fs::path, int64_t>> launched;

  std::expected<fs::path, std::string> make_work_dir(const fs::path& parent) override {
    if (fails("make_work_dir")) return std::unexpected(std::string("injected"));
    auto r = real().make_work_dir(parent);
    if (r) work_ = *r;
    return r;
  }
  std::expected<void, std::string> download(const DownloadRequest& r) override {
    urls.push_back(r.url);
    if (fails("download")) return std::unexpected(std::string("curl: (28) injected"));
    fs::copy_file(archive_, r.to, fs::copy_options::overwrite_existing);
    return {};
  }
  std::optional<std::string> sha256(const fs::path& file) override {
    if (fails("sha256")) return std::nullopt;
    return real().sha256(file);
  }
  std::expected<void, std::string> extract(const fs::path& a, const fs::path& d) override {
    if (fails("extract")) return std::unexpected(std::string("injected"));
    return real().extract(a, d);
  }
  std::expected<fs::path, std::string> stage_copy(const fs::path& f, const fs::path& d) override {
    if (fails("stage_copy")) return std::unexpected(std::string("injected"));
    return real().stage_copy(f, d);
  }
  std::expected<void, std::string> rename(const fs::path& from, const fs::path& to) override {
    if (fails("rename#" + std::to_string(++renames_))) return std::unexpected(std::string("EIO"));
    return real().rename(from, to);
  }
  std::expected<void, std::string> write_text(const fs::path& f, std::string_view t) override {
    if (fails("write_text#" + std::to_string(++writes_)))
      return std::unexpected(std::string("ENOSPC"));
    return real().write_text(f, t);
  }
  void remove(const fs::path& p) override { real().remove(p); }
  bool writable_dir(const fs::path& d) override {
    return !fails("writable_dir") && real().writable_dir(d);
  }
  std::expected<void, std::string> launch(const fs::path& exe, int64_t pid) override {
    if (fails("launch")) return std::unexpected(std::string("injected"));
    launched = {exe, pid};
    return {};
  }
  const fs::path& work() const { return work_; }

 private:
  static InstallOps& real() { return system_install_ops(); }
  bool fails(const std::string& step) {
    steps.push_back(step);
    return step == fail_at_;
  }
  fs::path archive_;
  std::string fail_at_;
  int renames_ = 0;
  int writes_ = 0;
  fs::path work_;
};

// The installed layout: the application executable that runs, and the entry beside it.
struct Fixture {
  TempDir dir;
  fs::path exe = dir / "app" / "purrlin-app";
  fs::path entry = dir / "app" / "purrlin";
  fs::path archive = dir / "purrlin-5.3.0-linux-x86_64.tar.gz";
  std::vector<std::pair<std::string, std::string>> events;
  std::vector<std::string> opened;

  // The package holds `packaged` (both files unless told otherwise).
  explicit Fixture(std::vector<std::string> packaged = {"purrlin-app", "purrlin"}) {
    write(exe, "old app");
    write(entry, "old entry");
    ::chmod(exe.c_str(), 0755);
    ::chmod(entry.c_str(), 0755);
    std::vector<std::string> tar_args = {"tar", "-czf", archive.string(), "-C",
                                         (dir / "pkg").string()};
    for (const auto& name : packaged) {
      write(dir / "pkg" / name, name == "purrlin" ? "new entry" : "new app");
      tar_args.push_back(name);
    }
    auto tar = purrlin::process::run_and_wait(tar_args);
    if (!tar || *tar != 0) throw std::runtime_error("tar failed");
  }

  // Both files hold their old contents.
  bool old_in_place() const { return read(exe) == "old app" && read(entry) == "old entry"; }

  UpdateInfo info() const {
    UpdateInfo i;
    i.current_version = "5.2.3";
    i.latest_version = "5.3.0";
    i.has_update = true;
    i.release_url = "https://evil.example/page";
    i.asset_name = "purrlin-5.3.0-linux-x86_64.tar.gz";
    i.download_urls = {"https://one.example/a.tar.gz", "https://two.example/a.tar.gz"};
    i.download_url = i.download_urls.front();
    i.asset_sha256 = *purrlin::digest::sha256_file_hex(archive);
    return i;
  }

  InstallRequest request(UpdateInfo i) {
    return {
        .info = std::move(i),
        .endpoints = default_endpoints(),
        .executable = exe,
        .work_parent = dir / "updates",
        .pid = 4321,
        .app_version = "5.2.3",
        .progress = [this](std::string_view s, std::string_view m) { events.emplace_back(s, m); },
        .open_page = [this](const std::string& u) { opened.push_back(u); }};
  }

  // Only the layout (and, after a success, nothing else) stands in its folder.
  std::vector<std::string> app_dir() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "app")) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST(UpdateInstall, SwapsAndRelaunches) {
  Fixture f;
  FaultyOps ops(f.archive, "");
  auto r = install_update(f.request(f.info()), ops);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, InstallOutcome::Relaunched);
  EXPECT_EQ(read(f.exe), "new app");
  EXPECT_EQ(read(f.entry), "new entry");
  for (const auto& p : {f.exe, f.entry}) {
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::owner_exec, fs::perms::owner_exec) << p;
  }
  EXPECT_EQ(f.app_dir(), (std::vector<std::string>{"purrlin", "purrlin-app"}));
  ASSERT_TRUE(ops.launched);
  EXPECT_EQ(ops.launched->first, f.entry);
  EXPECT_EQ(ops.launched->second, 4321);
  EXPECT_FALSE(fs::exists(ops.work()));
  EXPECT_EQ((fs::status(f.dir / "updates").permissions() & fs::perms::all), fs::perms::owner_all);
  std::vector<std::pair<std::string, std::string>> want = {
      {"downloading", "正在下载 Linux v5.3.0..."},
      {"verifying", "正在校验安装包完整性..."},
      {"installing", "正在安装 v5.3.0 并重启..."}};
  EXPECT_EQ(f.events, want);
}

TEST(UpdateInstall, EveryFailedStepLeavesTheOldLayout) {
  struct Case {
    std::string fail_at;
    std::string message;  // the start of the failure
  } cases[] = {
      {"make_work_dir", "injected"},
      {"download", "所有更新镜像均下载失败（最后错误：GitHub 备用源 (curl: (28) injected)）"},
      {"extract", "解压更新包失败"},
      {"write_text#1", "写入更新记录失败: ENOSPC"},
      {"stage_copy", "复制新版本失败: injected"},
      {"write_text#2", "写入更新记录失败: ENOSPC"},
      // The application executable is set aside and placed, then the entry.
      {"rename#1", "备份当前版本失败: EIO"},
      {"rename#2", "替换程序失败: EIO"},
      {"rename#3", "备份当前版本失败: EIO"},
      {"rename#4", "替换程序失败: EIO"},
      {"launch", "启动新版本失败: injected"},
  };
  for (const auto& c : cases) {
    Fixture f;
    FaultyOps ops(f.archive, c.fail_at);
    auto r = install_update(f.request(f.info()), ops);
    ASSERT_FALSE(r) << c.fail_at;
    EXPECT_TRUE(r.error().starts_with(c.message)) << c.fail_at << ": " << r.error();
    EXPECT_TRUE(f.old_in_place()) << c.fail_at;
    EXPECT_EQ(f.app_dir(), (std::vector<std::string>{"purrlin", "purrlin-app"})) << c.fail_at;
    if (!ops.work().empty()) {
      EXPECT_FALSE(fs::exists(ops.work())) << c.fail_at;
    }
    EXPECT_EQ(ops.launched.has_value(), false) << c.fail_at;
  }
}

TEST(UpdateInstall, RestoreThatFailsKeepsTheBackup) {
  // Both files are placed, the launch fails, and putting one backup back fails as well (the
  // entry's is put back first): that file's old version stays in its backup, the other is back.
  struct LaunchFails : FaultyOps {
    using FaultyOps::FaultyOps;
    std::expected<void, std::string> launch(const fs::path&, int64_t) override {
      return std::unexpected(std::string("no exec"));
    }
  };
  struct Case {
    std::string fail_at;
    bool entry_kept_aside;
  } cases[] = {{"rename#5", true}, {"rename#6", false}};
  for (const auto& c : cases) {
    Fixture f;
    LaunchFails failing(f.archive, c.fail_at);
    auto r = install_update(f.request(f.info()), failing);
    ASSERT_FALSE(r) << c.fail_at;
    const fs::path& aside = c.entry_kept_aside ? f.entry : f.exe;
    const fs::path& back = c.entry_kept_aside ? f.exe : f.entry;
    EXPECT_NE(r.error().find("当前版本留在 " + aside.string() + ".bak"), std::string::npos)
        << r.error();
    EXPECT_EQ(read(aside.string() + ".bak"), c.entry_kept_aside ? "old entry" : "old app");
    EXPECT_EQ(read(back), c.entry_kept_aside ? "old app" : "old entry");
  }
}

TEST(UpdateInstall, DigestsDecideWhatInstalls) {
  Fixture f;
  auto wrong = f.info();
  wrong.asset_sha256 = std::string(64, '0');
  FaultyOps ops(f.archive, "");
  auto r = install_update(f.request(wrong), ops);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with(
      "所有更新镜像均下载失败（最后错误：GitHub 备用源 (SHA-256 校验未通过)）"))
      << r.error();
  // The two listed addresses, then the three made from the tag and the asset's name.
  EXPECT_EQ(ops.urls, candidate_urls(f.info(), default_endpoints()));
  EXPECT_EQ(ops.urls.size(), 5u);
  EXPECT_TRUE(f.old_in_place());
  ASSERT_EQ(f.events.size(), 10u);
  EXPECT_EQ(f.events[2].second, "主线路不可用，正在切换备用加速镜像下载 Linux v5.3.0...");

  // No digest, or a folder the user cannot write: only the (allowed) release page opens.
  for (std::string step : {"", "writable_dir"}) {
    Fixture g;
    auto info = g.info();
    if (step.empty()) info.asset_sha256.reset();
    FaultyOps o(g.archive, step);
    auto res = install_update(g.request(info), o);
    ASSERT_TRUE(res);
    EXPECT_EQ(*res, InstallOutcome::OpenedPage);
    EXPECT_TRUE(o.urls.empty());
    EXPECT_EQ(g.opened, std::vector<std::string>{default_endpoints().latest_release_page()});
    EXPECT_TRUE(g.old_in_place());
  }
}

TEST(UpdateInstall, NothingNewerOrNothingToFetch) {
  Fixture f;
  auto same = f.info();
  same.has_update = false;
  FaultyOps ops(f.archive, "");
  EXPECT_EQ(install_update(f.request(same), ops), InstallOutcome::UpToDate);
  EXPECT_EQ(
      f.events,
      (std::vector<std::pair<std::string, std::string>>{{"up_to_date", "已是最新版本 v5.2.3"}}));
  auto none = f.info();
  none.download_urls = {"http://plain/x"};
  none.download_url.reset();
  none.asset_name.reset();
  auto r = install_update(f.request(none), ops);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "未找到匹配的 Linux 更新包");
  EXPECT_EQ(std::count(ops.steps.begin(), ops.steps.end(), "make_work_dir"), 0);
}

TEST(UpdateInstall, ArchiveWithoutTheLayout) {
  // Either file missing at the top, or both only in a sub-folder: nothing is installed.
  for (auto packaged : std::vector<std::vector<std::string>>{{"purrlin"}, {"purrlin-app"}}) {
    Fixture f(packaged);
    FaultyOps ops(f.archive, "");
    auto r = install_update(f.request(f.info()), ops);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "更新包内未找到 purrlin 程序");
    EXPECT_TRUE(f.old_in_place());
    EXPECT_EQ(std::count(ops.steps.begin(), ops.steps.end(), "stage_copy"), 0);
  }
  Fixture f;
  write(f.dir / "other" / "sub" / "purrlin", "nested");
  write(f.dir / "other" / "sub" / "purrlin-app", "nested");
  auto tar = purrlin::process::run_and_wait(
      {"tar", "-czf", f.archive.string(), "-C", (f.dir / "other").string(), "sub"});
  ASSERT_TRUE(tar && *tar == 0);
  FaultyOps ops(f.archive, "");
  auto r = install_update(f.request(f.info()), ops);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "更新包内未找到 purrlin 程序");
  EXPECT_TRUE(f.old_in_place());
}

}  // namespace
