// A change of some fields of the settings, as a page or an MCP tool sends it, and the one way such
// a change is stored.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "settings/store.h"

namespace purrlin::settings {

struct Patch {
  // The new values of the named fields; the other members are not read.
  AppSettings values;
  // The keys of the fields the change names.
  std::vector<std::string> named;
  // A tool's shorthand for the active cat's name tag (settings/field_rules.h).
  std::optional<std::string> name_tag_text;
  std::optional<std::string> name_tag_material;
};

// A page sends a whole record; when `changed` names the keys it changed, only those count, so a
// page whose copy is a moment old does not undo another writer's change.
Patch page_patch(const AppSettings& record, const std::vector<std::string>* changed);

// The update_settings tool's arguments: every field the tool may write that is a member of the
// field's JSON kind (others are passed over), and the name tag's two keys. An unknown catBreed is
// refused.
std::expected<Patch, std::string> tool_patch(const json::Value& args);

// Writes or removes the entry that starts the app at login.
using AutostartWriter = std::function<std::expected<void, std::string>(bool enable)>;

// Lays the named fields over the stored record, normalises it (normalize_incoming) and keeps the
// rules that join fields (join_changed_fields, set_active_name_tag); then stores it through
// `store` as a change of `origin`. Never taken from a patch: what belongs to the pet window
// (display, origin, and the position unless the pet is resized while no display is pinned) and the
// elevated autostart mode; autostart itself only when `write_autostart` writes its entry.
std::expected<Change, std::string> apply_patch(Store& store, const Patch& patch, Origin origin,
                                               const AutostartWriter& write_autostart = {});

}  // namespace purrlin::settings
