// The embedded web front end: every file of the front-end build, stored as one brotli stream per
// path, decompressed on each request and never cached.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace purrlin::assets {

struct StoreEntry {
  std::string_view path;    // begins with "/": "/index.html", "/assets/main-XXXXXXXX.js"
  std::string_view stream;  // the file as one raw brotli stream
};

// Generated at build time from the front-end build folder (sorted by path).
std::span<const StoreEntry> embedded_store_entries();

class FrontendAssets {
 public:
  // Entries in any order; paths must be unique.
  explicit FrontendAssets(std::span<const StoreEntry> entries);
  // The store built into the executable.
  static FrontendAssets embedded();

  // The decompressed bytes of the entry whose path equals `path` exactly, or nothing. A stream
  // that does not decode cleanly counts as missing.
  std::optional<std::vector<std::uint8_t>> get(std::string_view path) const;

  bool contains(std::string_view path) const;
  std::span<const StoreEntry> entries() const { return entries_; }

 private:
  const StoreEntry* find(std::string_view path) const;
  std::vector<StoreEntry> entries_;  // sorted by path
};

// Plain brotli decoding of one whole stream (with the format's built-in dictionary).
std::optional<std::vector<std::uint8_t>> brotli_decode(std::string_view stream);

}  // namespace purrlin::assets
