// Where the updater looks: the release manifests, the download prefixes, the release pages and the
// prefixes of pages it may open. Build-time addresses; PURRLIN_UPDATE_BASE replaces them all with
// folders of one server: "<base>/site", "/mirror", "/maker", "/gh" and "/api".
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace purrlin::updater {

struct Endpoints {
  std::string site;    // the product site
  std::string mirror;  // the product repository on the code-hosting mirror
  std::string maker;   // the product's folder on the maker site
  std::string github;  // the product repository on the public code-hosting service
  std::string api;     // the same repository in that service's REST API

  // The four manifests, in asking order.
  std::array<std::string, 4> manifests() const;
  // P1, P2, P3: a derived download is "{prefix}/{tag path}/{asset name}".
  std::array<std::string, 3> download_prefixes() const;
  std::string latest_release_page() const;
  std::string release_tag_page(std::string_view version) const;
  // Pages that may be opened, each ending in "/".
  std::vector<std::string> page_prefixes() const;
  // The mirror label of a download address.
  std::string mirror_label(std::string_view url) const;
};

Endpoints default_endpoints();
// The defaults, or the folders of PURRLIN_UPDATE_BASE when it is set (trailing slashes dropped).
Endpoints endpoints_from_environment();

// The page to open for `url`: the trimmed address when it has no control character or blank and
// begins with an allowed prefix, else the latest-release page.
std::string release_page_for(const Endpoints& e, const std::optional<std::string>& url);

}  // namespace purrlin::updater
