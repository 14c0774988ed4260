// Small text steps shared by the normalisers: Unicode-aware trimming, ASCII case folding and
// character-counted cuts of UTF-8 text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace purrlin::text {

// Unicode White_Space.
bool is_white_space(char32_t c);

// Decodes UTF-8; invalid bytes decode as U+FFFD each.
std::vector<char32_t> decode_utf8(std::string_view s);
std::string encode_utf8(const std::vector<char32_t>& cps);
void append_utf8(std::string& out, char32_t c);

// Removes leading and trailing Unicode white space.
std::string_view trim(std::string_view s);
// A-Z to a-z, nothing else.
std::string ascii_lower(std::string_view s);
bool iequals_ascii(std::string_view a, std::string_view b);
// The first `n` characters (code points) of `s`.
std::string take_chars(std::string_view s, size_t n);
size_t count_chars(std::string_view s);
// Splits at runs of Unicode white space, dropping empty pieces.
std::vector<std::string> split_white_space(std::string_view s);

}  // namespace purrlin::text
