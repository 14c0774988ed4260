// The release manifest and the record an update check makes of it, `UpdateInfo`, as the pages and
// the installer see it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "updater/endpoints.h"

namespace purrlin::updater {

// The Linux download: a tarball holding the executable.
inline constexpr std::string_view LINUX_ASSET_SUFFIX = "-linux-x86_64.tar.gz";
inline constexpr std::string_view INSTALL_KIND = "linux-tarball";

struct GhAsset {
  std::string name;
  std::string browser_download_url;
  std::vector<std::string> mirror_urls;
  std::optional<uint64_t> size;
  std::optional<std::string> digest;
};

struct GhRelease {
  std::string tag_name;
  std::optional<std::string> html_url;
  std::optional<std::string> changelog_url;
  std::optional<std::string> body;
  std::vector<std::string> highlights;
  std::vector<GhAsset> assets;
};

// Exactly one JSON object; unknown keys ignored, a repeated key or a null list is an error.
std::expected<GhRelease, std::string> parse_gh_release(std::string_view text);

struct UpdateInfo {
  std::string current_version;
  std::string latest_version;
  bool has_update = false;
  std::string release_url;
  std::string changelog_url;
  std::optional<std::string> asset_name;
  std::optional<std::string> download_url;
  std::vector<std::string> download_urls;
  std::optional<std::string> asset_sha256;
  std::optional<uint64_t> asset_size;
  std::string install_kind{INSTALL_KIND};
  std::string notes_summary;
  std::vector<std::string> release_notes;
  bool operator==(const UpdateInfo&) const = default;
};

UpdateInfo build_update_info(const GhRelease& release, std::string_view current_version,
                             const Endpoints& endpoints);
// The thirteen keys in their order, absent values as null.
json::Ordered update_info_json(const UpdateInfo& info);

// "vX.Y.Z" of a tag (blanks and leading "v"/"V" removed first); empty when nothing is left.
std::string release_tag_path(std::string_view tag);
// The tag without blanks and leading "v"/"V".
std::string bare_version(std::string_view tag);
// `candidate` newer than `current`, by major, minor and patch.
bool is_newer_version(std::string_view candidate, std::string_view current);
// Appends the trimmed candidate unless it is not https, holds a control character or blank, or
// is already listed.
void push_download_url(std::vector<std::string>& urls, std::string_view candidate);
// Every download address of an update, in trying order: its list, its first address, then the
// three derived from the tag and the asset name.
std::vector<std::string> candidate_urls(const UpdateInfo& info, const Endpoints& endpoints);

// The payload of the update-status event.
std::string progress_event_json(std::string_view stage, std::string_view message,
                                const UpdateInfo* info);

}  // namespace purrlin::updater
