// The cat list: the eight built-in cats followed by the user's custom cats of "cats.json".
//
// Every read-modify-write of "cats.json" holds one lock that is taken across threads and across
// processes (the app and the MCP process both write the file), so two writers never lose each
// other's change.
#pragma once

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cats/cat_skin.h"
#include "core/event_names.h"

namespace purrlin::cats {

// The event that carries the cat list to the pages.
inline constexpr std::string_view CATS_EVENT = events::CATS;

// The eight built-in records, in list order.
const std::vector<CatSkinConfig>& builtin_cats();

// The data directory joined with "cats.json".
std::filesystem::path cats_path();

// The custom cats of "cats.json": ids normalised, `builtin` false, bad colours replaced by their
// defaults. Empty when the file is missing or anything in it does not read.
std::vector<CatSkinConfig> parse_cat_skin_list();

// Replaces "cats.json" with these custom cats (pretty JSON, temporary sibling and rename).
std::expected<void, std::string> save_cat_skin_list(std::span<const CatSkinConfig> cats);

// Built-ins then custom cats; a custom cat with the id of an earlier entry takes its place.
// Read from disk on every call; never fails.
std::vector<CatSkinConfig> load_all_cats();

// Validates the cat and stores it as a custom cat (replacing the one with its id, or appended).
// A "cats.json" that exists but does not read is set aside first, never overwritten.
std::expected<CatSkinConfig, std::string> upsert_cat_skin(CatSkinConfig cat);

// Removes the custom cats with this id; false when there was none (the file is then untouched).
std::expected<bool, std::string> delete_cat_skin(std::string_view id);

// The cat list as compact JSON in record order: the body of CATS_EVENT and the answer of the
// get_cats command.
std::string cat_list_json(std::span<const CatSkinConfig> cats);

}  // namespace purrlin::cats
