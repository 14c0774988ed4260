#include "assets/asset_request.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace purrlin::assets {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

using TypeRow = std::pair<std::string_view, std::string_view>;

// Decided by the extension alone, whatever the bytes.
constexpr std::array<TypeRow, 9> TEXT_TYPES{{
    {"html", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"csv", "text/csv"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
}};

// Used when sniffing recognises nothing.
constexpr std::array<TypeRow, 4> KNOWN_TYPES{{
    {"webp", "image/webp"},
    {"mp3", "audio/mpeg"},
    {"png", "image/png"},
    {"wasm", "application/wasm"},
}};

std::string_view lookup(std::span<const TypeRow> table, std::string_view ext) {
  for (const auto& [e, type] : table) {
    if (e == ext) return type;
  }
  return {};
}

bool starts_with(std::span<const std::uint8_t> body, size_t at, std::string_view magic) {
  return body.size() >= at + magic.size() &&
         std::equal(magic.begin(), magic.end(), body.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
}

std::string_view sniff(std::span<const std::uint8_t> body) {
  if (starts_with(body, 0, "RIFF") && starts_with(body, 8, "WEBP")) return "image/webp";
  if (starts_with(body, 0, "ID3")) return "audio/mpeg";
  if (starts_with(body, 0, "\x89PNG\r\n\x1a\n")) return "image/png";
  return {};
}

}  // namespace

std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string request_store_path(std::string_view request) {
  std::string_view path = request.substr(0, request.find_first_of("?#"));
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = percent_decode(path);
  if (decoded.empty()) return "index.html";
  if (decoded.front() == '/') decoded.erase(0, 1);
  return decoded;
}

std::expected<ServedAsset, std::string> serve_asset(const FrontendAssets& store,
                                                    std::string_view request) {
  const std::string path = request_store_path(request);
  for (std::string key :
       {"/" + path, "/" + path + ".html", "/" + path + "/index.html", std::string("/index.html")}) {
    if (auto body = store.get(key)) {
      const std::string_view type = content_type_for(key, *body);
      return ServedAsset{std::move(key), std::move(*body), type};
    }
  }
  return std::unexpected("asset not found: " + path);
}

std::string_view content_type_for(std::string_view key, std::span<const std::uint8_t> body) {
  const std::string_view name = key.substr(key.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  const std::string ext = lower(name.substr(dot + 1));
  if (auto t = lookup(TEXT_TYPES, ext); !t.empty()) return t;
  if (auto t = sniff(body); !t.empty()) return t;
  if (auto t = lookup(KNOWN_TYPES, ext); !t.empty()) return t;
  return "text/html";
}

}  // namespace purrlin::assets
