#include "platform/locale.h"

#include <cstdlib>
#include <string_view>

namespace purrlin::platform {

namespace {

std::string to_tag(std::string_view v) {
  v = v.substr(0, v.find_first_of(".@"));
  std::string out(v);
  for (char& c : out) {
    if (c == '_') c = '-';
  }
  return out;
}

void add(std::vector<std::string>& out, std::string_view v) {
  std::string tag = to_tag(v);
  if (tag.empty() || tag == "C" || tag == "POSIX") return;
  for (auto& t : out) {
    if (t == tag) return;
  }
  out.push_back(tag);
}

}  // namespace

std::vector<std::string> languages_from_environment() {
  std::vector<std::string> out;
  if (const char* l = std::getenv("LANGUAGE"); l && *l) {
    std::string_view s(l);
    while (!s.empty()) {
      auto p = s.find(':');
      add(out, s.substr(0, p));
      if (p == std::string_view::npos) break;
      s.remove_prefix(p + 1);
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* v = std::getenv(name); v && *v) {
      add(out, v);
      break;
    }
  }
  return out;
}

}  // namespace purrlin::platform
