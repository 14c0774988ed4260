// Reading JSON from outside the process within a bound on its nesting: every walk over a value
// (copying, comparing, writing) recurses, so deeper input is refused before anything walks it.
// Header-only, so that the desktop module, which links no library of ours, reads the same way.
#pragma once

#include <cstddef>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace purrlin::json {

// The deepest nesting of arrays and objects that a reader takes.
inline constexpr size_t MAX_DEPTH = 128;
// How the message of a text refused for its depth begins.
inline constexpr std::string_view TOO_DEEP = "recursion limit exceeded";

namespace detail {

// The message of a failed parse, by what the parser met (`what` is its own text).
inline std::string parse_error_text(const std::string& token, const std::string& what) {
  if (what.find("expected end of input") != std::string::npos) return "trailing characters";
  if (token.empty() || what.find("end of input") != std::string::npos)
    return "EOF while parsing a value";
  auto p = what.find("syntax error while parsing ");
  return p == std::string::npos ? what : what.substr(p);
}

inline std::string at_line_col(std::string_view text, const std::string& what, size_t pos) {
  size_t line = 1, col = 0;
  for (size_t i = 0; i < pos && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 0;
    } else {
      ++col;
    }
  }
  return what + " at line " + std::to_string(line) + " column " + std::to_string(col + 1);
}

// Where the text first opens an array or object deeper than MAX_DEPTH (brackets inside strings
// do not count), or npos.
inline size_t too_deep_at(std::string_view text) {
  size_t depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > MAX_DEPTH) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::string_view::npos;
}

// Only asked once a parse stopped at the bound, so the common case pays no second pass.
inline std::string too_deep_error(std::string_view text) {
  const size_t at = too_deep_at(text);
  return at_line_col(text, std::string(TOO_DEEP), at == std::string_view::npos ? 0 : at);
}

}  // namespace detail

// Parses one JSON text into a generic value (white space around it allowed; a repeated key keeps
// its last value). Fails with the reader's message, "recursion limit exceeded at line L column C"
// for a text nested deeper than MAX_DEPTH.
inline std::expected<nlohmann::json, std::string> parse_value(std::string_view text) {
  using Json = nlohmann::json;
  // The parser keeps its own nesting on the heap; the value it builds is walked on the stack, so
  // the parse stops at the first container past the bound.
  struct TooDeep {};
  auto bound = [](int depth, Json::parse_event_t event, Json&) {
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        static_cast<size_t>(depth) >= MAX_DEPTH)
      throw TooDeep{};
    return true;
  };
  try {
    return Json::parse(text, bound);
  } catch (const TooDeep&) {
    return std::unexpected(detail::too_deep_error(text));
  } catch (const Json::parse_error& e) {
    const size_t pos = e.byte > 0 ? e.byte - 1 : 0;
    const std::string token = pos < text.size() ? std::string(1, text[pos]) : std::string();
    return std::unexpected(
        detail::at_line_col(text, detail::parse_error_text(token, e.what()), pos));
  }
}

}  // namespace purrlin::json
