#include "core/screen_text.h"

#include <vector>

#include "core/text.h"

namespace purrlin::text {

bool is_hidden_format(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) ||  // controls
         c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 || c == 0x17B4 ||
         c == 0x17B5 || c == 0x180E || c == 0x3164 || c == 0xFFA0 ||
         (c >= 0x180B && c <= 0x180D) ||  // Mongolian selectors
         (c >= 0x200B && c <= 0x200F) ||  // zero-width space, joiners, LRM, RLM
         (c >= 0x202A && c <= 0x202E) ||  // embeddings and overrides
         (c >= 0x2060 && c <= 0x206F) ||  // word joiner, invisible operators, isolates
         c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) ||  // BOM, interlinear annotations
         (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) ||
         (c >= 0xE0000 && c <= 0xE007F);  // tags
}

namespace {

// The joiners are kept between two letters or symbols outside ASCII, where they shape a script
// or make one emoji of several (U+1F408 U+200D U+2B1B is a black cat); elsewhere they only split
// or glue what the user reads.
bool joiner_kept(const std::vector<char32_t>& cps, size_t i, char32_t before) {
  if (cps[i] != 0x200C && cps[i] != 0x200D) return false;
  if (before < 0x80 || i + 1 >= cps.size()) return false;
  char32_t after = cps[i + 1];
  return after >= 0x80 && !is_white_space(after) && !is_hidden_format(after);
}

}  // namespace

std::string clean_screen_text(std::string_view in) {
  std::vector<char32_t> cps = decode_utf8(in);
  std::string out;
  out.reserve(in.size());
  bool space = false;
  char32_t before = ' ';  // the last character written
  for (size_t i = 0; i < cps.size(); ++i) {
    char32_t c = cps[i];
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;  // no UTF-8 may carry these
    if (is_white_space(c)) {
      space = !out.empty();
      continue;
    }
    if (is_hidden_format(c) && !(!space && joiner_kept(cps, i, before))) continue;
    if (space) out += ' ';
    space = false;
    append_utf8(out, c);
    before = c;
  }
  return out;
}

}  // namespace purrlin::text
