// How a web view's request (and the overlay server's) maps onto the embedded store.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/frontend_assets.h"

namespace purrlin::assets {

struct ServedAsset {
  std::string key;  // the store path that answered
  std::vector<std::uint8_t> body;
  std::string_view content_type;
};

// Decodes %XX escapes; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view s);

// The request path reduced to the store's form, without the leading "/": query and fragment
// dropped, one trailing "/" removed, percent-decoded; empty becomes "index.html".
std::string request_store_path(std::string_view request);

// Looks the request up: the path itself, then with ".html", then "<path>/index.html", then the
// pet page. Fails with "asset not found: <path>" when none of them is stored.
std::expected<ServedAsset, std::string> serve_asset(const FrontendAssets& store,
                                                    std::string_view request);

// The content type a store entry is served with: text kinds by extension, else by the first
// bytes (WebP, ID3-tagged MP3), else by a known extension; an unknown extension gets
// "text/html" and a name without one "application/octet-stream".
std::string_view content_type_for(std::string_view key, std::span<const std::uint8_t> body);

}  // namespace purrlin::assets
