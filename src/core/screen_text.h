// Texts that come from outside (agents, packs, share codes, registries, servers) and are shown on
// screen: what they may carry that would hide, reorder or fake what the user reads is taken out
// in one place.
#pragma once

#include <string>
#include <string_view>

namespace purrlin::text {

// Whether a character is one an outside text may not bring to the screen: controls (C0, DEL,
// C1), bidirectional marks, embeddings, overrides and isolates, zero-width and other invisible
// format characters, and the tag characters.
bool is_hidden_format(char32_t c);

// The text with every such character removed (white-space controls become spaces first; the
// zero-width joiners stay only between two characters outside ASCII, inside an emoji or a word of
// a script that needs them) and invalid UTF-8 replaced by U+FFFD; white space collapsed to single
// spaces and trimmed.
std::string clean_screen_text(std::string_view in);

}  // namespace purrlin::text
