// JSON helpers shared by every subsystem.
//
// Generic values (`Value`) keep object keys in ascending byte order; records that must keep their
// field order are built as `Ordered`. Both are written by our own writer so that floats, escapes
// and layout are the same everywhere: compact (no blanks) or pretty (two-space indent, no newline
// at the end).
//
// The strict reader keeps what a generic value loses (member order, repeated keys, whether a
// number was written as an integer) so that records can be read with exact error texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_bounded.h"

namespace purrlin::json {

using Value = nlohmann::json;
using Ordered = nlohmann::ordered_json;

// Shortest text that reads back to the same double; "1.0" not "1"; exponent only below 1e-5 or
// from 1e16 up ("1e16", "1.5e-7"); NaN and infinities as "null".
std::string format_f64(double v);

// Appends `s` as a quoted JSON string: \" \\ \b \t \n \f \r, other controls as \u00xx, the rest
// (non-ASCII and "/") as they are.
void append_quoted(std::string& out, std::string_view s);

std::string write_compact(const Value& v);
std::string write_compact(const Ordered& v);
std::string write_pretty(const Value& v);
std::string write_pretty(const Ordered& v);

// ---- strict reading ----

struct Node {
  enum class Kind { Null, Bool, Int, UInt, Float, String, Array, Object };
  Kind kind = Kind::Null;
  bool b = false;
  int64_t i = 0;
  uint64_t u = 0;
  double f = 0;
  std::string s;                  // strings; for a Float from parse_strict, the number as written
  std::vector<std::string> keys;  // objects: member names in document order (repeats kept)
  std::vector<Node> items;        // array elements, or object member values parallel to `keys`

  bool is_object() const { return kind == Kind::Object; }
  bool is_array() const { return kind == Kind::Array; }
  bool is_string() const { return kind == Kind::String; }
  bool is_number() const { return kind == Kind::Int || kind == Kind::UInt || kind == Kind::Float; }
  // First member with this key, or nullptr.
  const Node* find(std::string_view key) const;
};

// Parses one JSON text: white space around the value allowed, anything else after it fails
// ("trailing characters at line L column C"); a byte-order mark is not white space; nesting
// deeper than MAX_DEPTH fails as in `parse_value` (core/json_bounded.h).
std::expected<Node, std::string> parse_strict(std::string_view text);

// A generic value as a node (objects in their sorted order; no repeats can exist).
Node to_node(const Value& v);
Value to_value(const Node& n);

// Describes a node for "invalid type" messages: string "a", integer `5`, floating point `1.5`,
// boolean `true`, null, sequence, map.
std::string describe(const Node& n);
std::string invalid_type(const Node& n, std::string_view expected);

// Typed field readers with the record reader's error texts.
std::expected<bool, std::string> read_bool(const Node& n);
std::expected<double, std::string> read_f64(const Node& n);
std::expected<int64_t, std::string> read_int(const Node& n, int64_t lo, int64_t hi,
                                             std::string_view type_name);
std::expected<uint64_t, std::string> read_uint(const Node& n, uint64_t hi,
                                               std::string_view type_name);
std::expected<std::string, std::string> read_string(const Node& n);
std::expected<std::vector<std::string>, std::string> read_string_list(const Node& n);

// One field of a record: its key, whether it is required, and the reader that stores its value.
struct FieldSpec {
  std::string_view key;
  bool required;
  std::function<std::optional<std::string>(const Node&)> read;  // error text or nothing
  std::string_view alias = {};  // another spelling of the same field
};

// Reads an object member by member in document order: unknown keys are skipped whatever their
// value, a known key seen twice fails with "duplicate field `k`" (a field met under both its
// spellings names its key), a wrong value fails the whole read, and afterwards the first missing
// required field (in `fields` order) fails with "missing field `k`". A non-object fails with
// "invalid type: ..., expected <expecting>".
std::optional<std::string> read_record(const Node& n, std::string_view expecting,
                                       std::span<const FieldSpec> fields);

}  // namespace purrlin::json
