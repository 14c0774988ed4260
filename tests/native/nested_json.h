// A JSON text nested `depth` levels: `open` that many times, `inner`, then `close` as many times.
#pragma once

#include <string>

inline std::string nested_json(size_t depth, const std::string& open, const std::string& inner,
                               const std::string& close) {
  std::string s;
  s.reserve(depth * (open.size() + close.size()) + inner.size());
  for (size_t i = 0; i < depth; ++i) s += open;
  s += inner;
  for (size_t i = 0; i < depth; ++i) s += close;
  return s;
}
