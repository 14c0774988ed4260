#include "cats/cat_id.h"

#include <algorithm>

#include "cats/cat_store.h"
#include "core/text.h"

namespace purrlin::cats {

std::string normalize_cat_id(std::string_view raw) {
  std::string out;
  for (char32_t c : text::decode_utf8(text::trim(raw))) {
    // Only characters whose lower case is ASCII can survive; these two are the non-ASCII ones.
    if (c == 0x212A) c = 'k';  // Kelvin sign
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') {
      out += static_cast<char>(c);
    } else if (c == 0x0130) {  // capital I with dot lower-cases to "i" and a combining dot
      out += "i-";
    } else {
      out += '-';
    }
  }
  size_t a = out.find_first_not_of('-');
  if (a == std::string::npos) return "custom-cat";
  size_t b = out.find_last_not_of('-');
  out = out.substr(a, b - a + 1);
  if (out.size() > 36) out.resize(36);
  return out;
}

bool is_special_breed(std::string_view id) {
  return id == "fintoro" || id == "rivad";
}

bool is_builtin_cat_id(std::string_view raw) {
  auto id = normalize_cat_id(raw);
  return std::ranges::find(BUILTIN_CAT_IDS, id) != BUILTIN_CAT_IDS.end();
}

bool is_known_cat_id(std::string_view raw) {
  auto id = normalize_cat_id(raw);
  auto cats = load_all_cats();
  return std::ranges::find(cats, id, &CatSkinConfig::id) != cats.end();
}

}  // namespace purrlin::cats
