// The records of the skill store: an installed skill as "installed.json" lists it, the window
// size it asks for, the index itself and a downloaded pack file.
//
// Reading rules shared by all of them: unknown keys are ignored, a key given twice in one object
// is an error, and a record may also be written as an array of its values in field order
// (missing trailing values take their defaults).
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace purrlin::skills {

using LocalText = std::map<std::string, std::string>;  // locale tag -> text

struct SkillWindowSpec {
  double width = 500;
  double height = 790;
  bool resizable = true;
  double min_width = 420;
  double min_height = 580;
  bool operator==(const SkillWindowSpec&) const = default;
};

struct InstalledSkillMeta {
  std::string id;
  std::string code;
  std::string version;
  uint32_t api_version = 1;
  std::string min_client_version;
  std::string author;
  bool official = false;
  bool enabled = true;
  std::vector<std::string> permissions;
  LocalText name;
  LocalText tagline;
  std::string source_url;
  std::string icon_svg;
  std::string pack_sha256;
  std::string installed_source;
  uint64_t installed_at = 0;
  SkillWindowSpec window;
  bool operator==(const InstalledSkillMeta&) const = default;
};

struct InstalledIndex {
  uint32_t schema_version = 0;
  std::vector<InstalledSkillMeta> skills;
};

struct SkillPackage {
  uint32_t schema_version = 1;
  std::string id;
  std::string code;
  std::string version;
  uint32_t api_version = 1;
  std::string min_client_version;
  json::Value manifest;
  std::string bundle_html;
};

// One registry entry; see the installer for what each member is used for.
struct SkillRegistryEntry {
  std::string id;
  std::string code;
  std::string version;
  uint32_t api_version = 1;
  std::optional<std::string> min_client_version;
  std::string author;
  bool official = false;
  std::vector<std::string> platforms;
  std::vector<std::string> permissions;
  LocalText name;
  LocalText tagline;
  std::string source_url;
  std::string pack_file;
  std::string pack_sha256;
  std::string icon_svg;
  SkillWindowSpec window;
};

struct SkillRegistryDoc {
  uint32_t schema_version = 0;
  std::vector<SkillRegistryEntry> skills;
};

// The six permissions a skill may declare.
inline constexpr std::string_view SKILL_PERMISSIONS[] = {
    "activity.daily_stats", "pet.snapshot", "pet.meta",
    "storage.local",        "image.export", "pet.reminder"};
bool is_supported_permission(std::string_view p);

json::Ordered window_spec_json(const SkillWindowSpec& w);
json::Ordered meta_json(const InstalledSkillMeta& m);
json::Ordered meta_list_json(const std::vector<InstalledSkillMeta>& list);
json::Ordered index_json(const InstalledIndex& index);
json::Ordered package_json(const SkillPackage& p);

// Each reader returns the JSON reader's error text on failure.
std::expected<InstalledIndex, std::string> parse_installed_index(std::string_view text);
std::expected<SkillPackage, std::string> parse_skill_package(std::string_view text);
std::expected<SkillRegistryDoc, std::string> parse_registry_doc(std::string_view text);

}  // namespace purrlin::skills
