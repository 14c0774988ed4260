// Cat ids: the one normaliser every cat id goes through, and the tests for built-in and known ids.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace purrlin::cats {

// The eight built-in cats, in list order.
inline constexpr std::array<std::string_view, 8> BUILTIN_CAT_IDS = {
    "black", "ragdoll", "orange-tabby", "calico", "tuxedo", "siamese", "fintoro", "rivad"};

// Trim, lower-case, every character other than [a-z0-9_] becomes one "-", hyphens trimmed from
// both ends, at most 36 characters; empty gives "custom-cat".
std::string normalize_cat_id(std::string_view raw);

// The two character breeds that never carry a name tag (exact, not normalised).
bool is_special_breed(std::string_view id);

bool is_builtin_cat_id(std::string_view raw);
// The id of any cat of load_all_cats().
bool is_known_cat_id(std::string_view raw);

}  // namespace purrlin::cats
