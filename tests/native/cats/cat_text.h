// The cat record's text forms, as the cat store reads and writes them.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "cats/cat_skin.h"

inline std::expected<purrlin::cats::CatSkinConfig, std::string> read_cat(std::string_view text) {
  auto node = purrlin::json::parse_strict(text);
  if (!node) return std::unexpected(node.error());
  return purrlin::cats::cat_skin_from_node(*node);
}
inline std::string compact_cat(const purrlin::cats::CatSkinConfig& c) {
  return purrlin::json::write_compact(purrlin::cats::cat_skin_to_ordered(c));
}
inline std::string pretty_cat(const purrlin::cats::CatSkinConfig& c) {
  return purrlin::json::write_pretty(purrlin::cats::cat_skin_to_ordered(c));
}
