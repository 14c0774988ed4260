// The two executables of the app: `purrlin`, the small entry that agents' hooks start (it answers
// `--hook` itself and hands every other mode to the application executable beside it), and the
// application executable.
#pragma once

#include <filesystem>
#include <string_view>

namespace purrlin::entry {

inline constexpr std::string_view ENTRY_EXECUTABLE = "purrlin";
inline constexpr std::string_view APP_EXECUTABLE = "purrlin-app";

// The path other programs should start: the entry beside `exe` when `exe` is the application
// executable and the entry is there, else `exe` itself.
inline std::filesystem::path public_executable(const std::filesystem::path& exe) {
  if (exe.filename() != APP_EXECUTABLE) return exe;
  auto entry = exe.parent_path() / ENTRY_EXECUTABLE;
  std::error_code ec;
  return std::filesystem::is_regular_file(entry, ec) ? entry : exe;
}

}  // namespace purrlin::entry
