// Installing a skill by share code: the registry on three mirrored sources, the entry's checks,
// the pack download with its size, digest and content checks, the store step and the adoption
// report.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "skills/records.h"
#include "skills/store.h"

namespace purrlin::skills {

struct RegistrySource {
  std::string label;
  std::string base;  // the folder holding "registry.json" and the packs
};

// The three sources, in the order they are tried. Each base is fixed at build time and may be
// replaced by PURRLIN_SKILL_SOURCE_1 .. _3; the first two are labelled by their host name.
std::vector<RegistrySource> skill_registry_sources();
// The product site (adoption report, skill plaza); PURRLIN_SITE_URL replaces it.
std::string product_site_url();
// Where a skill's source may be opened from: the official skills repositories.
std::vector<std::string> skill_source_prefixes();

// A registry document or pack as text: connect time-out 4 s, overall limit the two allowances
// rounded up to whole seconds, at most 2 MiB of UTF-8. Errors are the user texts.
std::expected<std::string, std::string> fetch_text(const std::string& url, uint32_t connect_ms,
                                                   uint32_t transfer_ms,
                                                   const std::string& user_agent);
// {"id":…,"shortCode":…,"targetType":"skill"}
std::string adoption_body(std::string_view id, std::string_view code);
// Fire and forget: every outcome is dropped.
void report_skill_adoption(const std::string& endpoint, const std::string& user_agent,
                           std::string_view id, std::string_view code);

// The share code in the pasted text ("PLS-…", upper case), or the user text.
std::expected<std::string, std::string> normalize_skill_code(std::string_view pasted);

struct SkillInstallResult {
  InstalledSkillMeta skill;
  bool updated = false;
  std::string mirror_used;
  std::vector<InstalledSkillMeta> installed;
};
json::Ordered install_result_json(const SkillInstallResult& r);

struct InstallOptions {
  std::vector<RegistrySource> sources;
  std::string app_version;
  std::string user_agent;
  // Called with the installed id and code after a successful store; runs the report on a thread
  // of its own by default.
  std::function<void(std::string id, std::string code)> report_adoption;
  std::function<uint64_t()> now_seconds;  // unset: the system clock
};
InstallOptions default_install_options(std::string app_version);

std::expected<SkillInstallResult, std::string> install_skill(SkillStore& store,
                                                             const InstallOptions& options,
                                                             std::string_view pasted);

}  // namespace purrlin::skills
