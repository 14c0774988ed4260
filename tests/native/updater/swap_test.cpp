#include "updater/swap.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "core/process.h"
#include "temp_dir.h"
#include "updater/install.h"

using namespace purrlin::updater;
namespace fs = std::filesystem;

namespace {

// Each version's executables end with their own status, so running them tells which stands.
constexpr int OLD_APP = 11, OLD_ENTRY = 12, NEW_APP = 21, NEW_ENTRY = 22;

void write_program(const fs::path& p, int status) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << "#!/bin/sh\nexit " << status << "\n";
  ::chmod(p.c_str(), 0755);
}

void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The status each installed executable ends with; -2 when it cannot be started.
std::pair<int, int> run_layout(const fs::path& dir) {
  auto status = [](const fs::path& exe) {
    auto r = purrlin::process::run_and_wait({exe.string()});
    return r ? *r : -2;
  };
  return {status(dir / "purrlin-app"), status(dir / "purrlin")};
}

struct Layout {
  TempDir root;
  fs::path dir = root / "app";
  fs::path fresh = root / "new";
  Layout() {
    write_program(dir / "purrlin-app", OLD_APP);
    write_program(dir / "purrlin", OLD_ENTRY);
    write_program(fresh / "purrlin-app", NEW_APP);
    write_program(fresh / "purrlin", NEW_ENTRY);
  }
};

// The real operations, in a process that kills itself right after its `steps`-th change to the
// disk; the new entry's start only succeeds.
class KilledOps final : public InstallOps {
 public:
  explicit KilledOps(int steps) : left_(steps) {}
  std::expected<fs::path, std::string> make_work_dir(const fs::path& p) override {
    return real().make_work_dir(p);
  }
  std::expected<void, std::string> download(const DownloadRequest& r) override {
    return real().download(r);
  }
  std::optional<std::string> sha256(const fs::path& f) override { return real().sha256(f); }
  std::expected<void, std::string> extract(const fs::path& a, const fs::path& d) override {
    return real().extract(a, d);
  }
  std::expected<fs::path, std::string> stage_copy(const fs::path& f, const fs::path& d) override {
    return step(real().stage_copy(f, d));
  }
  std::expected<void, std::string> rename(const fs::path& from, const fs::path& to) override {
    return step(real().rename(from, to));
  }
  std::expected<void, std::string> write_text(const fs::path& f, std::string_view t) override {
    return step(real().write_text(f, t));
  }
  void remove(const fs::path& p) override {
    real().remove(p);
    step(0);
  }
  bool writable_dir(const fs::path& d) override { return real().writable_dir(d); }
  std::expected<void, std::string> launch(const fs::path&, int64_t) override {
    return step(std::expected<void, std::string>{});
  }

 private:
  static InstallOps& real() { return system_install_ops(); }
  template <class T>
  T step(T done) {
    if (--left_ == 0) ::raise(SIGKILL);
    return done;
  }
  int left_;
};

}  // namespace

TEST(UpdateSwap, KilledAfterAnyStepTheNextStartLeavesOneWholeVersion) {
  // Killed after the first change, the second, ... until the swap runs to its end.
  std::vector<int> app_after;  // the version that starts after each kill
  bool ran_through = false;
  for (int steps = 1; !ran_through && steps < 100; ++steps) {
    Layout l;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      KilledOps ops(steps);
      ::_exit(swap_layout(l.fresh, l.dir, 1, ops) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!killed) {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "after " << steps;
      ran_through = true;
    }
    // The entry's own start: the cheap look finds whatever a kill left.
    recover_swap(l.dir, RecoverScope::Quick);
    const auto [app, entry] = run_layout(l.dir);
    EXPECT_TRUE((app == OLD_APP && entry == OLD_ENTRY) || (app == NEW_APP && entry == NEW_ENTRY))
        << "after " << steps << ": " << app << ", " << entry;
    EXPECT_EQ(listing(l.dir), (std::vector<std::string>{"purrlin", "purrlin-app"}))
        << "after " << steps;
    app_after.push_back(app);
  }
  ASSERT_TRUE(ran_through);
  // Undone until the journal commits to the new version, finished from there on.
  EXPECT_EQ(app_after.front(), OLD_APP);
  EXPECT_EQ(app_after.back(), NEW_APP);
  EXPECT_TRUE(std::is_sorted(app_after.begin(), app_after.end()));
}

TEST(UpdateSwap, WhatAKilledSwapLeftWithoutAJournal) {
  struct Case {
    std::string name;
    std::map<std::string, int> programs;  // name -> status
    std::vector<std::string> other;       // further files ("dir/" a folder with a file)
    std::string journal;                  // written when not empty
    RecoverScope scope;
    std::pair<int, int> starts;  // what runs afterwards
    std::vector<std::string> left;
  } cases[] = {
      {"the app executable set aside",
       {{"purrlin-app.bak", OLD_APP}, {"purrlin", OLD_ENTRY}},
       {},
       "",
       RecoverScope::Quick,
       {OLD_APP, OLD_ENTRY},
       {"purrlin", "purrlin-app"}},
      {"the entry set aside after the app was placed",
       {{"purrlin-app", NEW_APP}, {"purrlin-app.bak", OLD_APP}, {"purrlin.bak", OLD_ENTRY}},
       {".purrlin-update-Ab12Cd"},
       "",
       RecoverScope::Quick,
       {NEW_APP, OLD_ENTRY},
       {"purrlin", "purrlin-app"}},
      {"backups and staged copies beside a whole layout: the app's start clears them",
       {{"purrlin-app", NEW_APP},
        {"purrlin", NEW_ENTRY},
        {"purrlin-app.bak", OLD_APP},
        {"purrlin.bak", OLD_ENTRY}},
       {".purrlin-update-Ab12Cd", ".purrlin-update-Xy34Zw/", ".purrlin-swap.journal.77.1.tmp",
        "notes.txt"},
       "",
       RecoverScope::Thorough,
       {NEW_APP, NEW_ENTRY},
       {"notes.txt", "purrlin", "purrlin-app"}},
      {"the same left alone by a hook's quick look",
       {{"purrlin-app", NEW_APP}, {"purrlin", NEW_ENTRY}, {"purrlin-app.bak", OLD_APP}},
       {},
       "",
       RecoverScope::Quick,
       {NEW_APP, NEW_ENTRY},
       {"purrlin", "purrlin-app", "purrlin-app.bak"}},
      {"a journal that does not read: nothing had been moved",
       {{"purrlin-app", OLD_APP}, {"purrlin", OLD_ENTRY}},
       {".purrlin-update-Ab12Cd"},
       "forw",
       RecoverScope::Quick,
       {OLD_APP, OLD_ENTRY},
       {"purrlin", "purrlin-app"}},
      {"a rollback cut short is finished",
       {{"purrlin-app", OLD_APP}, {"purrlin", NEW_ENTRY}, {"purrlin.bak", OLD_ENTRY}},
       {},
       "back\npurrlin-app .purrlin-update-a\npurrlin .purrlin-update-b\n",
       RecoverScope::Quick,
       {OLD_APP, OLD_ENTRY},
       {"purrlin", "purrlin-app"}},
  };
  for (const auto& c : cases) {
    Layout l;
    fs::remove(l.dir / "purrlin-app");
    fs::remove(l.dir / "purrlin");
    for (const auto& [name, status] : c.programs) write_program(l.dir / name, status);
    for (const auto& name : c.other) {
      if (name.ends_with("/"))
        write(l.dir / name / "part", "x");
      else
        write(l.dir / name, "x");
    }
    if (!c.journal.empty()) write(l.dir / SWAP_JOURNAL, c.journal);
    recover_swap(l.dir, c.scope);
    EXPECT_EQ(run_layout(l.dir), c.starts) << c.name;
    EXPECT_EQ(listing(l.dir), c.left) << c.name;
  }
}

TEST(UpdateSwap, RecoveryWaitsForASwapUnderWay) {
  Layout l;
  fs::rename(l.dir / "purrlin-app", l.dir / "purrlin-app.bak");
  write(l.dir / SWAP_JOURNAL,
        "forward\npurrlin-app .purrlin-update-a\npurrlin .purrlin-update-b\n");
  {
    FolderLock swapping(l.dir, true);
    ASSERT_TRUE(swapping.held());
    EXPECT_FALSE(recover_swap(l.dir, RecoverScope::Thorough));
    EXPECT_TRUE(fs::exists(l.dir / SWAP_JOURNAL));
    EXPECT_FALSE(fs::exists(l.dir / "purrlin-app"));
  }
  // Neither staged copy is there and the app is missing: the swap cannot be finished, so it is
  // undone.
  EXPECT_TRUE(recover_swap(l.dir, RecoverScope::Quick));
  EXPECT_EQ(run_layout(l.dir), std::make_pair(OLD_APP, OLD_ENTRY));
  EXPECT_EQ(listing(l.dir), (std::vector<std::string>{"purrlin", "purrlin-app"}));
}
