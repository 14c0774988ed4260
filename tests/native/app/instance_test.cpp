#include "app/instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "app/startup.h"
#include "temp_dir.h"

using namespace purrlin::app;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A child that lives for `ms` and is reaped at once, so it does not linger as a zombie.
pid_t child_for(int ms) {
  pid_t pid = fork();
  if (pid == 0) {
    usleep(ms * 1000);
    _exit(0);
  }
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return pid;
}

}  // namespace

TEST(WaitPid, Parsing) {
  struct Case {
    const char* text;
    std::optional<int32_t> want;
  };
  const Case cases[] = {{"123", 123},
                        {"+5", 5},
                        {"0", 0},
                        {"2147483647", INT32_MAX},
                        {"-5", std::nullopt},
                        {"2147483648", std::nullopt},
                        {"4294967296", std::nullopt},
                        {"", std::nullopt},
                        {"+", std::nullopt},
                        {"12a", std::nullopt},
                        {" 1", std::nullopt},
                        {"++1", std::nullopt}};
  for (auto& c : cases) EXPECT_EQ(parse_wait_pid(c.text), c.want) << c.text;
}

TEST(StartOptions, LastWaitPidDecidesAndABadValueCancels) {
  struct Case {
    std::vector<std::string> args;
    std::optional<int32_t> wait;
    bool unlock;
    int attempts;
  };
  const Case cases[] = {
      {{"purrlin"}, std::nullopt, false, 6},
      {{"purrlin", "--wait-pid", "42"}, 42, false, 80},
      {{"purrlin", "--wait-pid", "42", "--wait-pid", "x"}, std::nullopt, false, 6},
      {{"purrlin", "--wait-pid", "x", "--wait-pid", "7"}, 7, false, 80},
      {{"purrlin", "--wait-pid", "-5"}, std::nullopt, false, 6},
      {{"purrlin", "--wait-pid", "0"}, 0, false, 80},  // parses, though nothing is waited for
      {{"purrlin", "--wait-pid"}, std::nullopt, false, 6},
      {{"--wait-pid", "9"}, std::nullopt, false, 6},  // the program path is not an option
      {{"--unlock"}, std::nullopt, true, 6},          // but --unlock counts anywhere
  };
  for (auto& c : cases) {
    auto o = parse_start_options(c.args);
    EXPECT_EQ(o.wait_pid, c.wait);
    EXPECT_EQ(o.unlock, c.unlock);
    EXPECT_EQ(lock_attempts(o).count, c.attempts);
  }
  EXPECT_EQ(lock_attempts(parse_start_options({"p", "--wait-pid", "3"})).delay, 100ms);
  EXPECT_EQ(lock_attempts(parse_start_options({"p"})).delay, 60ms);
}

TEST(WaitPid, OnlyOtherLiveIdsAreWaitedFor) {
  EXPECT_FALSE(should_wait_for(0));
  EXPECT_FALSE(should_wait_for(getpid()));
  EXPECT_TRUE(should_wait_for(getpid() + 100000));
}

TEST(WaitPid, WaitsUntilTheProcessEndsThenTwoHundredMore) {
  pid_t pid = child_for(300);
  auto t0 = std::chrono::steady_clock::now();
  wait_for_process_exit(pid);
  auto took = std::chrono::steady_clock::now() - t0;
  EXPECT_GE(took, 450ms);
  EXPECT_NE(kill(pid, 0), 0) << "returned only once the process was gone";
}

TEST(WaitPid, GivesUpAtTheLimit) {
  pid_t pid = child_for(5000);
  auto t0 = std::chrono::steady_clock::now();
  wait_for_process_exit(pid, 300ms);
  auto took = std::chrono::steady_clock::now() - t0;
  EXPECT_GE(took, 500ms);
  EXPECT_EQ(kill(pid, 0), 0) << "gave up while the process still ran";
  kill(pid, SIGKILL);
}

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstLetsGo) {
  TempDir tmp;
  const auto& dir = tmp.path();
  InstanceLock held;
  ASSERT_EQ(held.take(dir, {1, 0ms}), LockOutcome::Taken);
  // Another open description of the same file is refused, as another process would be.
  int fd = open((dir / LOCK_FILE).c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0);
  held.release();
  EXPECT_FALSE(held.held());
  EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << "released at once";

  auto t0 = std::chrono::steady_clock::now();
  InstanceLock second;
  EXPECT_EQ(second.take(dir, {6, 60ms}), LockOutcome::Busy);
  EXPECT_FALSE(second.held());
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 290ms) << "five pauses between six tries";
  close(fd);
  EXPECT_TRUE(slurp(dir / LOCK_FILE).empty()) << "the lock file is never written";
}

TEST(InstanceLock, UnopenableFileMeansNoLockNotAStop) {
  TempDir tmp;
  const auto& dir = tmp.path();
  std::ofstream(dir / "file") << "x";
  EXPECT_EQ(InstanceLock().take(dir / "file", {6, 60ms}), LockOutcome::Unavailable);
}

TEST(WakeFile, HoldsThePidWithoutLineEnd) {
  TempDir tmp;
  const auto& dir = tmp.path();
  write_wake_file(dir);
  EXPECT_EQ(slurp(dir / WAKE_FILE), std::to_string(getpid()));
}

TEST(WakeFileWatch, ReportsNewFilesOnceAndDeletesThem) {
  TempDir tmp;
  const auto& dir = tmp.path();
  auto path = dir / WAKE_FILE;
  auto write_at = [&](fs::file_time_type t) {
    std::ofstream(path) << "1";
    fs::last_write_time(path, t);
  };
  auto t1 = fs::file_time_type::clock::now() - 10s;
  write_at(t1);
  WakeFileWatch watch(path);
  EXPECT_FALSE(watch.poll()) << "a file already there at start is old news";

  fs::remove(path);
  EXPECT_FALSE(watch.poll());
  write_at(t1 + 1s);
  EXPECT_TRUE(watch.poll());
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(watch.poll());

  write_at(t1 + 1s);
  EXPECT_FALSE(watch.poll()) << "same time again goes unnoticed";
  write_at(t1 + 2s);
  EXPECT_TRUE(watch.poll());
}

TEST(FirstRun, MarkerWrittenOnlyWithoutSettings) {
  TempDir tmp;
  const auto& dir = tmp.path();
  EXPECT_FALSE(mark_first_run(dir, true));
  EXPECT_FALSE(fs::exists(dir / FIRST_RUN_MARKER));
  EXPECT_TRUE(mark_first_run(dir / "fresh", false));
  EXPECT_EQ(slurp(dir / "fresh" / FIRST_RUN_MARKER), "1");
  EXPECT_TRUE(mark_first_run(dir / "fresh", true)) << "an earlier first run still pending";
}
