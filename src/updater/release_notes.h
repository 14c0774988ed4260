// Release notes for the update notice: at most four plain-text notes of at most 72 characters and
// a summary line of at most 180, made from a release's highlights or its Markdown body.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace purrlin::updater {

struct ReleaseNotes {
  std::vector<std::string> notes;
  std::string summary;
  bool operator==(const ReleaseNotes&) const = default;
};

ReleaseNotes build_release_notes(const std::vector<std::string>& highlights,
                                 const std::optional<std::string>& body);

// The steps, each a pure text function.
std::string truncate_with_ellipsis(std::string_view in, size_t max_chars);
// "[text](target)" at the start: the text and the bytes the link takes.
std::optional<std::pair<std::string, size_t>> parse_markdown_link(std::string_view text);
std::string remove_paired_markers(std::string_view text, std::string_view marker);
std::string strip_markdown(std::string_view text);
std::optional<std::string> strip_bullet(std::string_view line);
std::string strip_title_prefix(std::string_view line);
std::vector<std::string> split_note_clauses(const std::vector<std::string>& pieces);

}  // namespace purrlin::updater
