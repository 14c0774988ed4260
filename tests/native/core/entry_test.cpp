#include "core/entry.h"

#include <gtest/gtest.h>

#include <fstream>

#include "temp_dir.h"

using purrlin::entry::public_executable;

// Other programs are pointed at the small entry when this is the application executable beside it.
TEST(Entry, PublicExecutable) {
  TempDir with, without;
  std::ofstream(with / "purrlin") << "entry";
  std::ofstream(with / "purrlin-app") << "app";
  std::ofstream(without / "purrlin-app") << "app";
  std::filesystem::create_directory(without / "purrlin");  // not an executable file
  const std::pair<std::filesystem::path, std::filesystem::path> cases[] = {
      {with / "purrlin-app", with / "purrlin"},
      {with / "purrlin", with / "purrlin"},
      {without / "purrlin-app", without / "purrlin-app"},
      {with / "test_core", with / "test_core"},
      {with / "purrlin-app.old", with / "purrlin-app.old"},
  };
  for (const auto& [exe, expected] : cases) EXPECT_EQ(public_executable(exe), expected) << exe;
}
