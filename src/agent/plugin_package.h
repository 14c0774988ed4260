// The companion plug-ins that the app writes into its data directory for coding agents to load:
// the harness plug-in as a folder and as a gzip-compressed tar archive, and the OpenCode script.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace purrlin::agent {

namespace fs = std::filesystem;

inline constexpr std::string_view HARNESS_PLUGIN_DIR = "dsh-plugin";
inline constexpr std::string_view HARNESS_ARCHIVE_NAME = "dsh-purrlin.tgz";
inline constexpr std::string_view OPENCODE_PLUGIN_DIR = "opencode-plugin";
inline constexpr std::string_view OPENCODE_SCRIPT_NAME = "purrlin.js";

// The harness loads this patch to mount the plug-in.
inline constexpr std::string_view CORDIS_PATCH_TEXT =
    "# Purrlin native DeepSeek Harness companion bridge\n"
    "- insert:\n"
    "    - id: dsh-purrlin\n"
    "      name: 'dsh-purrlin'\n";

// package.json of the plug-in (pretty, keys sorted, no final line break).
std::string harness_manifest_text(std::string_view version);

struct TarMember {
  std::string_view name;
  std::string_view content;
};
// A ustar archive of regular files (mode 644, owner 0/0, a fixed time), ending with two zero
// blocks.
std::string ustar_archive(std::span<const TarMember> members);
// One gzip member holding `bytes`, with modification time 0 so equal input gives equal output.
std::string gzip_bytes(std::string_view bytes);

// Leaves the file alone when it already holds `text` byte for byte; else replaces it atomically.
std::expected<void, std::string> write_file_if_changed(const fs::path& path, std::string_view text);

// Writes package.json, cordis.patch.yml, index.js and the archive into <data_dir>/dsh-plugin.
// Port 0 stands for 27420. Returns the folder, or nothing when the folder or one of the three
// text files could not be written (a failed archive write is not reported).
std::optional<fs::path> write_harness_plugin_package(const fs::path& data_dir, uint16_t port,
                                                     std::string_view version);

// Writes <data_dir>/opencode-plugin/purrlin.js (port 0 stands for 27420) and returns its path,
// whether or not the write succeeded.
fs::path write_opencode_plugin(const fs::path& data_dir, uint16_t port);

}  // namespace purrlin::agent
