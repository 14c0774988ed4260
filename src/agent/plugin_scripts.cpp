#include "agent/plugin_scripts.h"

namespace purrlin::agent {

namespace {
std::string fill_places(std::string_view tmpl, std::string_view place, std::string_view value) {
  std::string out;
  size_t from = 0;
  for (size_t at; (at = tmpl.find(place, from)) != std::string_view::npos; from = at + place.size())
    out.append(tmpl.substr(from, at - from)).append(value);
  out.append(tmpl.substr(from));
  return out;
}

constexpr std::string_view VERSION_PLACE = "__PURRLIN_VERSION__";
constexpr std::string_view PORT_PLACE = "__PURRLIN_PORT__";
}  // namespace

std::string harness_script_text(std::string_view version, uint16_t port) {
  return fill_places(fill_places(HARNESS_SCRIPT_TEMPLATE, VERSION_PLACE, version), PORT_PLACE,
                     std::to_string(port));
}

std::string opencode_script_text(uint16_t port) {
  return fill_places(OPENCODE_SCRIPT_TEMPLATE, PORT_PLACE, std::to_string(port));
}

}  // namespace purrlin::agent
