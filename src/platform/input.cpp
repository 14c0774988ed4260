#include "platform/input.h"

#include <algorithm>

namespace purrlin::platform {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// "pen" as a word of its own: "Pen", "Pen stylus", "Pen (0x1234)", not "Open" or "Pentax".
bool has_word(const std::string& text, std::string_view word) {
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    auto edge = [](char c) { return !((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')); };
    bool start = at == 0 || edge(text[at - 1]);
    bool end = at + word.size() == text.size() || edge(text[at + word.size()]);
    if (start && end) return true;
  }
  return false;
}

}  // namespace

bool pen_device(std::string_view name, const std::vector<std::string>& axis_labels) {
  std::string n = lower(name);
  if (has_word(n, "stylus") || has_word(n, "eraser") || has_word(n, "pen")) return true;
  auto has = [&](std::string_view label) {
    return std::ranges::any_of(axis_labels,
                               [&](const std::string& l) { return lower(l) == label; });
  };
  return has("abs pressure") && (has("abs tilt x") || has("abs tilt y"));
}

}  // namespace purrlin::platform
