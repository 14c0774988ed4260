// The two companion plug-in scripts that run inside coding agents and post to the hook route.
// Their sources are src/agent/scripts/*.js, embedded at build time as templates whose places are
// the identifiers __PURRLIN_VERSION__ and __PURRLIN_PORT__ (so a template still parses as
// JavaScript).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace purrlin::agent {

extern const std::string_view HARNESS_SCRIPT_TEMPLATE;
extern const std::string_view OPENCODE_SCRIPT_TEMPLATE;

// The harness plug-in's index.js for this version and port.
std::string harness_script_text(std::string_view version, uint16_t port);
// The OpenCode plug-in's purrlin.js for this port.
std::string opencode_script_text(uint16_t port);

}  // namespace purrlin::agent
