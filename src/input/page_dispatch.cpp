#include "input/page_dispatch.h"

namespace purrlin::input {

std::string page_dispatch_script(std::string_view name, std::string_view json) {
  std::string s;
  s.reserve(json.size() + 2 * name.size() + 20);
  s.append("window.").append(name).append("&&window.").append(name).append("(");
  s.append(json).append(")");
  return s;
}

}  // namespace purrlin::input
