// The set-up text that the user pastes into a coding agent: Markdown instructions in Chinese or
// English around the hook configuration document.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace purrlin::agent {

// `locale_tag` is a resolved tag: "zh-CN" and "zh-TW" get the Chinese text, every other tag the
// English one. `port` is already mapped from 0 to 27420.
std::string compose_agent_setup_text(uint16_t port, std::string_view locale_tag,
                                     std::string_view document);

}  // namespace purrlin::agent
