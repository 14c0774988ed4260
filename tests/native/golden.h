// Golden files: the exact bytes a writer produces, checked in so that a change to the writer that
// moves a single byte of a stored file fails.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::string read_golden(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// On a difference the produced bytes are left in the test's working directory as
// "<name>.actual", to be compared with the golden (and copied over it when the change is meant).
inline void expect_golden(const std::filesystem::path& dir, const std::string& name,
                          const std::string& actual) {
  const std::string want = read_golden(dir / name);
  EXPECT_FALSE(want.empty()) << "no golden file " << (dir / name);
  EXPECT_EQ(actual, want) << "golden " << name;
  if (actual != want) std::ofstream(name + ".actual", std::ios::binary) << actual;
}
