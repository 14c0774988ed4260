#include "core/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "core/text.h"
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
