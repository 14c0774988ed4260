// Checks and normalises a cat before it is stored as a custom cat.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "cats/cat_skin.h"

namespace purrlin::cats {

// "#RGB" or "#RRGGBB", or rgb(...) / rgba(...) with three or four comma-separated numbers in range
// (channels 0..255 or 0%..100%, alpha 0..1 or 0%..100%), shorter than 49 bytes; white space
// around the text is allowed.
bool is_valid_color(std::string_view raw);

// One optional colour field `key`: absent or blank becomes absent, a valid colour is kept trimmed,
// anything else is refused with the message naming the field.
std::expected<std::optional<std::string>, std::string> normalize_optional_color(
    std::string_view key, const std::optional<std::string>& color);

// Replaces every colour of a stored record that is not a valid colour by the field's default:
// optional colours become absent, `eyeColorTop` "#d4f044", `furColor` the engines' own fallback
// fur; spots with a bad colour are dropped. Used on records that did not pass validation.
void sanitize_cat_colors(CatSkinConfig& cat);

// Normalises the record in place (id, name, builtin, colours, enumerations, clamped numbers,
// spots); the first problem that makes the cat undrawable is the English message returned.
std::expected<void, std::string> validate_cat_skin(CatSkinConfig& cat);

}  // namespace purrlin::cats
