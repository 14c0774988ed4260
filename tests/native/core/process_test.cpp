#include "core/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace purrlin::process {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    const char* t = std::getenv("TMPDIR");
    std::string tmpl = std::string(t && *t ? t : "/tmp") + "/purrlin-process-XXXXXX";
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// The "Sig...:" lines of a child's /proc status (its own, as `exec` keeps the process).
std::string child_signal_state(const fs::path& out) {
  EXPECT_TRUE(spawn_detached({"sh", "-c", "exec grep '^Sig' /proc/self/status > \"$0\"", out}));
  std::string text;
  for (int i = 0; i < 500 && text.find("SigCgt:") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::stringstream got;
    got << in.rdbuf();
    text = got.str();
  }
  return text;
}

std::string line_of(const std::string& status, const std::string& key) {
  auto at = status.find(key + ":");
  if (at == std::string::npos) return "";
  auto end = status.find('\n', at);
  std::string v = status.substr(at + key.size() + 1, end - at - key.size() - 1);
  v.erase(0, v.find_first_not_of(" \t"));
  return v;
}

TEST(Spawn, ChildStartsWithNothingBlockedAndQuitSignalsAtDefault) {
  TempDir dir;
  sigset_t quit;
  sigemptyset(&quit);
  sigaddset(&quit, SIGTERM);
  sigaddset(&quit, SIGINT);
  sigset_t old;
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &quit, &old), 0);
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGTERM, &ignore, &before);

  const std::string status = child_signal_state(dir.path / "status");

  sigaction(SIGTERM, &before, nullptr);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ASSERT_FALSE(status.empty()) << "the child never reported";
  EXPECT_EQ(line_of(status, "SigBlk"), "0000000000000000");
  const unsigned long ignored = std::stoul(line_of(status, "SigIgn"), nullptr, 16);
  EXPECT_EQ(ignored & (1ul << (SIGTERM - 1)), 0ul);
}

TEST(QuitSignals, TermRunsTheCallbackOnceAndBlocksNothing) {
  TempDir dir;
  std::atomic<int> calls{0};
  on_quit_signals([&] { calls.fetch_add(1); });
  sigset_t now;
  pthread_sigmask(SIG_SETMASK, nullptr, &now);
  EXPECT_FALSE(sigismember(&now, SIGTERM));

  ASSERT_EQ(kill(getpid(), SIGTERM), 0);
  for (int i = 0; i < 500 && calls.load() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(calls.load(), 1);
  // The process is still here, and children started now can still be stopped.
  EXPECT_EQ(line_of(child_signal_state(dir.path / "status"), "SigBlk"), "0000000000000000");
}

}  // namespace
}  // namespace purrlin::process
