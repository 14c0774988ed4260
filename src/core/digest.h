// SHA-256 digests of byte strings, written as 64 lower-case hexadecimal digits, and random tokens
// written the same way.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace purrlin::digest {

std::string sha256_hex(std::string_view bytes);
// The digest of a file's contents, read in pieces; nothing when it cannot be read.
std::optional<std::string> sha256_file_hex(const std::filesystem::path& path);

// `bytes` bytes from the kernel's CSPRNG as lower-case hexadecimal; nothing when it cannot be read.
std::optional<std::string> random_hex(size_t bytes);

}  // namespace purrlin::digest
