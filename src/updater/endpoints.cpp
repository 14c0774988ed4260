#include "updater/endpoints.h"

#include <cstdlib>

#include "core/text.h"

namespace purrlin::updater {

namespace {

// "https://host/" of a base address, for the mirror labels.
std::string origin_of(std::string_view base) {
  auto scheme = base.find("://");
  if (scheme == std::string_view::npos) return std::string(base) + "/";
  auto end = base.find('/', scheme + 3);
  return std::string(base.substr(0, end)) + "/";
}

bool has_control_or_space(std::string_view s) {
  for (char32_t c : text::decode_utf8(s))
    if (c <= 0x1F || (c >= 0x7F && c <= 0x9F) || text::is_white_space(c)) return true;
  return false;
}

}  // namespace

std::array<std::string, 4> Endpoints::manifests() const {
  return {site + "/releases/latest.json", mirror + "/-/git/raw/main/latest.json",
          maker + "/releases/latest.json", api + "/releases/latest"};
}

std::array<std::string, 3> Endpoints::download_prefixes() const {
  return {mirror + "/-/releases/download", site + "/releases", github + "/releases/download"};
}

std::string Endpoints::latest_release_page() const {
  return github + "/releases/latest";
}

std::string Endpoints::release_tag_page(std::string_view version) const {
  return github + "/releases/tag/v" + std::string(version);
}

std::vector<std::string> Endpoints::page_prefixes() const {
  return {github + "/", site + "/", mirror + "/", maker + "/"};
}

std::string Endpoints::mirror_label(std::string_view url) const {
  if (url.starts_with(origin_of(mirror))) return "国内加速镜像 (CNB)";
  if (url.starts_with(origin_of(site)) || url.starts_with(origin_of(maker))) return "官方主线路";
  if (url.starts_with(origin_of(github))) return "GitHub 备用源";
  return "备用加速镜像";
}

Endpoints default_endpoints() {
  return {.site = "https://purrlin.app",
          .mirror = "https://gitee.com/purrlin/purrlin-pet",
          .maker = "https://purrlin.app/pet",
          .github = "https://github.com/purrlin/purrlin-pet",
          .api = "https://api.github.com/repos/purrlin/purrlin-pet"};
}

Endpoints endpoints_from_environment() {
  const char* raw = std::getenv("PURRLIN_UPDATE_BASE");
  std::string base(text::trim(raw ? raw : ""));
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (base.empty()) return default_endpoints();
  return {.site = base + "/site",
          .mirror = base + "/mirror",
          .maker = base + "/maker",
          .github = base + "/gh",
          .api = base + "/api"};
}

std::string release_page_for(const Endpoints& e, const std::optional<std::string>& url) {
  const std::string raw = url.value_or("");
  std::string_view u = text::trim(raw);
  if (has_control_or_space(u)) return e.latest_release_page();
  for (const auto& prefix : e.page_prefixes())
    if (u.starts_with(prefix)) return std::string(u);
  return e.latest_release_page();
}

}  // namespace purrlin::updater
