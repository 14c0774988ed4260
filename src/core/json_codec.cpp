#include "core/json_codec.h"

#include <set>

namespace purrlin::json {

ReadError check_no_repeats(const Node& n) {
  if (n.is_object()) {
    std::set<std::string_view> seen;
    for (const auto& k : n.keys)
      if (!seen.insert(k).second) return "duplicate field `" + k + "`";
  }
  for (const auto& item : n.items)
    if (auto e = check_no_repeats(item)) return e;
  return std::nullopt;
}

Codec<Value> any_value() {
  return {[](const Node& n, Value& out) -> ReadError {
            if (auto e = check_no_repeats(n)) return e;
            out = to_value(n);
            return std::nullopt;
          },
          [](const Value& v) { return Ordered(v); }};
}

}  // namespace purrlin::json
