#include "core/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "core/file_lock.h"
#include "core/text.h"
#include "no_free_descriptors.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace purrlin;

TEST(Files, DataDirFollowsXdgThenHome) {
  ::setenv("HOME", "/home/someone", 1);
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(files::app_data_dir(), fs::path("/home/someone/.local/share/purrlin-pet"));
  ::setenv("XDG_DATA_HOME", "/data", 1);
  EXPECT_EQ(files::app_data_dir(), fs::path("/data/purrlin-pet"));
  ::setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored
  EXPECT_EQ(files::app_data_dir(), fs::path("/home/someone/.local/share/purrlin-pet"));
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  EXPECT_EQ(files::app_data_dir(), fs::path("./.local/share/purrlin-pet"));
}

TEST(Files, AtomicWriteReplacesKeepsBackupAndLeavesNoTemp) {
  TempDir tmp;
  auto dir = tmp / "nested";
  auto target = dir / "f.json";
  std::atomic<uint64_t> counter{0};
  ASSERT_TRUE(files::atomic_write(target, "one", {.counter = &counter, .keep_backup = true}));
  ASSERT_TRUE(files::atomic_write(target, "two", {.counter = &counter, .keep_backup = true}));
  EXPECT_EQ(*files::read_file(target), "two");
  EXPECT_EQ(*files::read_file(dir / "f.json.bak"), "one");
  EXPECT_EQ(counter.load(), 2u);
  for (auto& e : fs::directory_iterator(dir)) EXPECT_NE(e.path().extension(), ".tmp");
  auto missing = files::read_file(dir / "nope");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, files::ReadError::Missing);
}

TEST(Files, SetAsideCorrupt) {
  TempDir tmp;
  const auto& dir = tmp.path();
  auto f = dir / "x.json";
  ASSERT_TRUE(files::atomic_write(f, "garbage"));
  auto aside = files::set_aside_corrupt(f, "test");
  ASSERT_TRUE(aside);
  EXPECT_FALSE(fs::exists(f));
  EXPECT_TRUE(aside->filename().string().starts_with("x.json.corrupt-"));
  EXPECT_EQ(*files::read_file(*aside), "garbage");
}

// What the file holds at each look (the pause between looks is where an editor's next write
// lands); nullopt: the file is gone.
TEST(Files, AnUnreadableFileIsSetAsideOnlyWhenItStaysUnreadable) {
  using Contents = std::vector<std::optional<std::string>>;
  struct Case {
    std::string what;
    Contents looks;
    std::optional<std::string> taken;  // the bytes handed back
    std::optional<std::string> aside;  // what lies aside
    int pauses;
  };
  const Case cases[] = {
      {"torn, then whole", {"{\"a\":", "{\"a\":1}"}, "{\"a\":1}", std::nullopt, 1},
      {"written in three steps", {"{", "{\"a\"", "{\"a\":1}"}, "{\"a\":1}", std::nullopt, 2},
      {"broken and left so", {"{\"a\":", "{\"a\":"}, std::nullopt, "{\"a\":", 1},
      {"whole at the first look again", {"{}"}, "{}", std::nullopt, 0},
      {"gone after the pause", {"{", std::nullopt}, std::nullopt, std::nullopt, 1},
      {"changing at every look",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"},
       std::nullopt,
       "9",
       8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    auto f = tmp / "s.json";
    size_t at = 0;
    auto lay = [&] {
      if (c.looks[at])
        ASSERT_TRUE(files::atomic_write(f, *c.looks[at]));
      else
        fs::remove(f);
    };
    lay();
    int pauses = 0;
    files::Settle settle;
    settle.wait = [&](std::chrono::milliseconds) {
      ++pauses;
      at = std::min(at + 1, c.looks.size() - 1);
      lay();
    };
    auto r = files::set_aside_unless_it_settles(
        f,
        [](std::string_view b) -> std::optional<std::string> {
          if (b.ends_with("}")) return std::nullopt;
          return "torn";
        },
        settle);
    EXPECT_EQ(r.bytes, c.taken);
    EXPECT_EQ(pauses, c.pauses);
    ASSERT_EQ(r.aside.has_value(), c.aside.has_value());
    if (c.aside) {
      EXPECT_EQ(*files::read_file(*r.aside), *c.aside);
      EXPECT_FALSE(fs::exists(f));
    } else if (c.looks[at]) {
      EXPECT_EQ(*files::read_file(f), *c.looks[at]) << "left where it was";
    }
  }
}

TEST(Text, TrimCaseAndCharacterCuts) {
  EXPECT_EQ(text::trim("\xE3\x80\x80 a b\t\xC2\xA0"), "a b");  // ideographic and no-break spaces
  EXPECT_EQ(text::trim("   "), "");
  EXPECT_EQ(text::ascii_lower("ÄBC"), "Äbc");
  EXPECT_EQ(text::take_chars("\xE5\xB8\x95\xE6\x9E\x97xyz", 3), "\xE5\xB8\x95\xE6\x9E\x97x");
  EXPECT_EQ(text::count_chars("\xE5\xB8\x95\xE6\x9E\x97"), 2u);
  EXPECT_EQ(text::split_white_space("  Tom   and\tJerry "),
            (std::vector<std::string>{"Tom", "and", "Jerry"}));
  EXPECT_FALSE(files::is_valid_utf8("\xC3"));
  EXPECT_TRUE(files::is_valid_utf8("\xC3\xA9"));
}

// What cannot be a stored file is Unreadable at once (no blocking, no endless read); a read that
// fails for a reason of the moment is Failed, so that no caller takes a good file for a bad one.
TEST(Files, ReadTellsJunkFromFailuresAndNeverBlocks) {
  TempDir tmp;
  auto fifo = tmp / "fifo.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto zero = tmp / "zero.json";
  fs::create_symlink("/dev/zero", zero);
  auto big = tmp / "big.json";
  ASSERT_TRUE(files::atomic_write(big, std::string(2049, 'x')));
  auto loop = tmp / "loop.json";
  fs::create_symlink(loop, loop);
  fs::create_directory(tmp / "dir.json");

  struct Case {
    fs::path path;
    files::ReadError kind;
    std::string message;
  } cases[] = {
      {fifo, files::ReadError::Unreadable, "not a regular file"},
      {zero, files::ReadError::Unreadable, "not a regular file"},
      {tmp / "dir.json", files::ReadError::Unreadable, "not a regular file"},
      {big, files::ReadError::Unreadable, "larger than 2048 bytes"},
      {loop, files::ReadError::Unreadable, ""},
      {tmp / "none.json", files::ReadError::Missing, ""},
  };
  for (const auto& c : cases) {
    auto r = files::read_file(c.path, 2048);
    ASSERT_FALSE(r) << c.path;
    EXPECT_EQ(r.error().kind, c.kind) << c.path;
    if (!c.message.empty()) {
      EXPECT_EQ(r.error().message, c.message) << c.path;
    }
  }
  EXPECT_EQ(files::read_file(big, 2049).value_or(""), std::string(2049, 'x'));

  std::expected<std::string, files::ReadFailure> starved = std::string();
  {
    NoFreeDescriptors none;
    starved = files::read_file(big, 4096);
  }
  ASSERT_FALSE(starved);
  EXPECT_EQ(starved.error().kind, files::ReadError::Failed);
}

// A symlink planted under the name of a temporary, backup or lock file never leads a write out.
TEST(Files, PlantedSymlinksAreNeverFollowed) {
  TempDir tmp;
  auto victim = tmp / "victim";
  ASSERT_TRUE(files::atomic_write(victim, "precious"));
  auto dir = tmp / "data";
  fs::create_directories(dir);
  auto target = dir / "settings.json";
  std::string pid = std::to_string(::getpid());
  for (int seq = 0; seq < 3; ++seq)
    fs::create_symlink(victim, dir / ("settings.json." + pid + "." + std::to_string(seq) + ".tmp"));
  fs::create_symlink(victim, dir / "settings.json.bak");
  fs::create_symlink(victim, dir / "settings.json.lock");

  std::atomic<uint64_t> counter{0};
  ASSERT_TRUE(files::atomic_write(target, "one", {.counter = &counter}));
  ASSERT_TRUE(files::atomic_write(target, "two", {.counter = &counter, .keep_backup = true}));
  EXPECT_EQ(files::read_file(target).value_or(""), "two");
  EXPECT_EQ(files::read_file(dir / "settings.json.bak").value_or(""), "one");
  EXPECT_FALSE(fs::is_symlink(dir / "settings.json.bak"));

  std::mutex m;
  EXPECT_FALSE(files::FileLock::take(m, dir / "settings.json.lock"));
  fs::create_symlink(tmp / "made-elsewhere", dir / "cats.json.lock");  // dangling
  EXPECT_FALSE(files::FileLock::take(m, dir / "cats.json.lock"));
  EXPECT_FALSE(fs::exists(tmp / "made-elsewhere"));
  EXPECT_TRUE(files::FileLock::take(m, dir / "fresh.lock"));

  EXPECT_EQ(files::read_file(victim).value_or(""), "precious");
}

// Temporary files of writers that died are cleared; a live writer's and other files stay.
TEST(Files, StaleTemporariesOfDeadWritersAreRemoved) {
  TempDir tmp;
  pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_GT(dead, 0);
  ::waitpid(dead, nullptr, 0);
  std::string d = std::to_string(dead), me = std::to_string(::getpid());
  const std::vector<std::string> gone = {"settings.json." + d + ".0.tmp",
                                         "cats.json." + d + ".17.tmp"};
  const std::vector<std::string> kept = {
      "settings.json", "settings.json." + me + ".3.tmp", "settings.json.1.0.tmp", "x." + d + ".tmp",
      "notes.tmp",     "settings.json." + d + ".x.tmp"};
  for (const auto& n : gone) ASSERT_TRUE(files::atomic_write(tmp / n, "t"));
  for (const auto& n : kept) ASSERT_TRUE(files::atomic_write(tmp / n, "t"));
  EXPECT_EQ(files::remove_stale_temporaries(tmp.path()), gone.size());
  for (const auto& n : gone) EXPECT_FALSE(fs::exists(tmp / n)) << n;
  for (const auto& n : kept) EXPECT_TRUE(fs::exists(tmp / n)) << n;
}

// Folders are swept down to the depth asked for; a linked folder is never entered.
TEST(Files, StaleTemporariesInFoldersDownToTheDepthAsked) {
  TempDir tmp, outside;
  pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_GT(dead, 0);
  ::waitpid(dead, nullptr, 0);
  const std::string n = "a.json." + std::to_string(dead) + ".4.tmp";
  const fs::path top = tmp / n, one = tmp / "wardrobe-thumbs" / n,
                 two = tmp / "skills" / "packs" / n, three = tmp / "a" / "b" / "c" / n,
                 far = outside / n;
  for (const auto& p : {top, one, two, three, far}) ASSERT_TRUE(files::atomic_write(p, "t"));
  fs::create_directory_symlink(outside.path(), tmp / "linked");
  EXPECT_EQ(files::remove_stale_temporaries(tmp.path(), 2), 3u);
  for (const auto& p : {top, one, two}) EXPECT_FALSE(fs::exists(p)) << p;
  for (const auto& p : {three, far}) EXPECT_TRUE(fs::exists(p)) << p;
}
