// The rules that join two fields of the record, written once for every writer: the loader, a
// page's change and a tool's change (settings/patch.h).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "settings/settings.h"

namespace purrlin::settings {

// A cat with no 2D form is not shown in 2D. When a change named the render mode (or named neither
// field, as for a record read from the file) the cat gives way to the black one; when it named
// only the cat, the mode turns to 3D.
void keep_3d_only_cat_out_of_2d(AppSettings& s, bool mode_named, bool cat_named);

// The rules a changed record keeps: the rule above, and the pet is hidden for the overlay or the
// live window only while that one is on. `named` are the keys the change named.
void join_changed_fields(AppSettings& s, std::span<const std::string> named);

// A tool's shorthand for the active cat's name tag: the tag is made when the cat has none (with
// the cat's default name in `language`, the language before the change); a non-empty name puts a
// red collar on a cat that wears none. The special cats have no tag.
void set_active_name_tag(AppSettings& s, const std::optional<std::string>& text,
                         const std::optional<std::string>& material, std::string_view language);

// The name a new name tag starts with for a built-in cat ("" for others).
std::string_view default_name_tag_text(std::string_view cat_id, bool chinese);

}  // namespace purrlin::settings
