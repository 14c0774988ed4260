#include "mcp/mcp_tools.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

#include "agent/hook_payload.h"
#include "cats/cat_id.h"
#include "cats/cat_schema.h"
#include "cats/cat_store.h"
#include "core/text.h"
#include "settings/hotkey.h"
#include "settings/normalize.h"
#include "settings/settings.h"

namespace purrlin::mcp {

namespace {

using settings::AppSettings;
using Edited = std::expected<void, std::string>;

struct NameTagDefault {
  std::string_view id;
  std::string_view chinese;
  std::string_view other;
};
constexpr NameTagDefault NAME_TAG_DEFAULTS[] = {
    {"black", "Nilo", "Nilo"},   {"ragdoll", "朵朵", "Latte"}, {"orange-tabby", "大橘", "Mango"},
    {"calico", "花卷", "Mochi"}, {"tuxedo", "奥利奥", "Oreo"}, {"siamese", "煤球", "Mocha"},
};

// A member of an object argument list; non-objects have no members.
const json::Value* member(const json::Value& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}
std::optional<std::string> text_arg(const json::Value& args, std::string_view key) {
  const auto* v = member(args, key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}
std::optional<bool> bool_arg(const json::Value& args, std::string_view key) {
  const auto* v = member(args, key);
  if (!v || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}
// A non-negative integer written without a fraction.
std::optional<uint64_t> uint_arg(const json::Value& args, std::string_view key) {
  const auto* v = member(args, key);
  if (!v) return std::nullopt;
  if (v->is_number_unsigned()) return v->get<uint64_t>();
  if (v->is_number_integer() && v->get<int64_t>() >= 0) return v->get<int64_t>();
  return std::nullopt;
}

std::vector<std::string> string_items(const json::Value& array) {
  std::vector<std::string> out;
  for (const auto& item : array)
    if (item.is_string()) out.push_back(item.get<std::string>());
  return out;
}

// The language counts as Chinese when its locale tag has the primary subtag "zh". An "auto"
// setting means the system's language, taken from the locale variables.
bool language_is_chinese(std::string_view language) {
  std::string_view t = text::trim(language);
  std::string tag;
  if (t.empty() || text::iequals_ascii(t, "auto")) {
    tag = "en-US";
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* v = std::getenv(var);
      if (!v) continue;
      std::string_view value = text::trim(v);
      if (value.empty() || text::iequals_ascii(value, "C") || text::iequals_ascii(value, "POSIX"))
        continue;
      tag = settings::map_locale_tag(value);
      break;
    }
  } else {
    tag = settings::map_locale_tag(t);
  }
  return tag.starts_with("zh-");
}

// The cat list as the list_cats tool shows it.
json::Value cat_array(const std::vector<cats::CatSkinConfig>& list) {
  json::Value a = json::Value::array();
  for (const auto& c : list) a.push_back(cats::cat_skin_to_value(c));
  return a;
}

McpToolResult settings_result(const AppSettings& s) {
  return tool_text_result(settings::settings_to_json_value(s));
}

settings::Store& store(const ToolHooks& hooks) {
  return *hooks.settings;  // call_mcp_tool sees that there is one
}

// Changes the settings; a file that could not be written is the tool's failure.
std::expected<AppSettings, std::string> change_settings(const ToolHooks& hooks,
                                                        const settings::Store::Edit& edit) {
  auto done = store(hooks).apply(edit, settings::Origin::Tool);
  if (!done) return std::unexpected(done.error());
  if (done->write_error) return std::unexpected("Failed to save settings: " + *done->write_error);
  return done->now;
}

// Makes `id` the active cat. The cat is already stored, so a failed write is reported after the
// cat list was announced.
std::expected<AppSettings, std::string> activate_cat(const ToolHooks& hooks,
                                                     const std::string& id) {
  return change_settings(hooks, [&](AppSettings& s) -> Edited {
    s.catBreed = id;
    return {};
  });
}

void cats_changed(const ToolHooks& hooks) {
  if (hooks.cats_changed) hooks.cats_changed();
}

// Shared end of upsert_cat and patch_cat.
McpToolResult stored_cat_result(const json::Value& args, const cats::CatSkinConfig& cat,
                                std::string_view status, const ToolHooks& hooks) {
  bool activate = true;
  if (auto a = bool_arg(args, "activate"); a && !*a) activate = false;
  std::expected<AppSettings, std::string> activated;
  if (activate) activated = activate_cat(hooks, cat.id);
  cats_changed(hooks);
  if (!activated) return tool_error_result(activated.error());
  return tool_text_result(
      {{"status", status}, {"activated", activate}, {"cat", cats::cat_skin_to_value(cat)}});
}

// ---- the tools ----

McpToolResult list_cats(const json::Value&, const ToolHooks& hooks) {
  auto s = store(hooks).get();
  auto list = cats::load_all_cats();
  return tool_text_result({{"activeCatId", s.catBreed},
                           {"cats", cat_array(list)},
                           {"count", list.size()},
                           {"storagePath", cats::cats_path().string()}});
}

McpToolResult get_cat_schema(const json::Value&, const ToolHooks&) {
  return tool_text_result(cats::get_cat_schema_document());
}

McpToolResult upsert_cat(const json::Value& args, const ToolHooks& hooks) {
  const json::Value* cat = member(args, "cat");
  if (!cat) return tool_error_result("Missing required 'cat' object argument.");
  std::optional<std::expected<cats::CatSkinConfig, std::string>> stored;
  if (auto merge = bool_arg(args, "merge"); merge && *merge) {
    if (!cat->is_object()) return tool_error_result("'cat' must be a JSON object.");
    auto id = text_arg(*cat, "id");
    if (!id) return tool_error_result("Missing required 'cat.id' string.");
    // An id no cat has yet is created whole, as without merge.
    if (cats::is_known_cat_id(*id)) stored = merge_cat_patch(*id, *cat);
  }
  if (!stored) {
    auto parsed = cats::cat_skin_from_value(*cat);
    if (!parsed)
      stored = std::unexpected("Invalid cat skin JSON: " + parsed.error());
    else
      stored = cats::upsert_cat_skin(std::move(*parsed));
  }
  if (!*stored) return tool_error_result("Failed to save custom cat: " + stored->error());
  return stored_cat_result(args, **stored, "saved", hooks);
}

McpToolResult patch_cat(const json::Value& args, const ToolHooks& hooks) {
  auto id = text_arg(args, "id");
  if (!id) return tool_error_result("Missing required 'id' string argument.");
  const json::Value* patch = member(args, "patch");
  if (!patch || !patch->is_object())
    return tool_error_result("Missing required 'patch' object argument.");
  auto stored = merge_cat_patch(*id, *patch);
  if (!stored) return tool_error_result("Failed to patch cat: " + stored.error());
  return stored_cat_result(args, *stored, "patched", hooks);
}

McpToolResult switch_cat(const json::Value& args, const ToolHooks& hooks) {
  auto raw = text_arg(args, "id");
  if (!raw) return tool_error_result("Missing required 'id' string argument.");
  std::string id = cats::normalize_cat_id(*raw);
  if (!cats::is_known_cat_id(id)) {
    std::string ids;
    for (const auto& c : cats::load_all_cats()) {
      if (!ids.empty()) ids += ", ";
      ids += "\"" + c.id + "\"";
    }
    return tool_error_result("Cat '" + id + "' not found. Available IDs: [" + ids + "]");
  }
  auto done = change_settings(hooks, [&](AppSettings& s) -> Edited {
    s.catBreed = id;
    if (id == "rivad" && s.renderMode == "2d") s.renderMode = "3d";
    return {};
  });
  if (!done) return tool_error_result(done.error());
  return tool_text_result({{"status", "switched"}, {"activeCatId", id}});
}

McpToolResult delete_cat(const json::Value& args, const ToolHooks& hooks) {
  auto raw = text_arg(args, "id");
  if (!raw) return tool_error_result("Missing required 'id' string argument.");
  std::string id = cats::normalize_cat_id(*raw);
  auto removed = cats::delete_cat_skin(id);
  if (!removed) return tool_error_result("Failed to delete cat: " + removed.error());
  if (!*removed) return tool_error_result("No custom cat entry found for '" + id + "'.");
  // A customised built-in stays active with its own look again.
  cats_changed(hooks);
  if (store(hooks).read([&](const AppSettings& s) { return s.catBreed == id; }) &&
      !cats::is_known_cat_id(id)) {
    auto done = change_settings(hooks, [&](AppSettings& s) -> Edited {
      if (s.catBreed == id) s.catBreed = "black";
      return {};
    });
    if (!done) return tool_error_result(done.error());
  }
  return tool_text_result({{"status", "deleted"}, {"id", id}});
}

McpToolResult get_settings(const json::Value&, const ToolHooks& hooks) {
  return settings_result(store(hooks).get());
}

// The value of the member `key` read as the field's type and put through the field's normaliser;
// false when the member is absent or of another JSON type.
bool read_setting_arg(const json::Value& a, const settings::SettingsField& f, AppSettings& s) {
  const json::Value* v = member(a, f.key);
  if (!v) return false;
  bool taken = std::visit(
      [&](auto m) {
        using T = std::remove_cvref_t<decltype(s.*m)>;
        auto& dst = s.*m;
        if constexpr (std::is_same_v<T, bool>) {
          if (!v->is_boolean()) return false;
          dst = v->get<bool>();
        } else if constexpr (std::is_same_v<T, double>) {
          if (!v->is_number()) return false;
          dst = v->get<double>();
        } else if constexpr (std::is_same_v<T, std::string>) {
          if (!v->is_string()) return false;
          dst = v->get<std::string>();
        } else if constexpr (std::is_same_v<T, uint16_t>) {
          // A non-negative integer without a fraction; a larger one stays out of range instead of
          // wrapping onto an allowed value (65596 is not 60).
          auto n = uint_arg(a, f.key);
          if (!n) return false;
          dst = static_cast<uint16_t>(std::min<uint64_t>(*n, UINT16_MAX));
        } else if constexpr (std::is_same_v<T, settings::TextList>) {
          if (!v->is_array()) return false;
          dst = string_items(*v);
        } else {
          return false;  // no other kind is written by the tool
        }
        return true;
      },
      f.member);
  if (taken && f.traits.normalised != settings::Normalised::Never) f.normalise(s);
  return taken;
}

// The members of update_settings onto the loaded record: every field the tool may write, then the
// rules that join two fields.
Edited apply_settings_args(const json::Value& a, AppSettings& s) {
  using namespace settings;
  if (auto v = text_arg(a, "catBreed")) {
    std::string id = cats::normalize_cat_id(*v);
    if (!cats::is_known_cat_id(id)) return std::unexpected("Unknown catBreed '" + id + "'.");
  }
  const std::string language_before = s.language;
  std::vector<std::string_view> given;
  for (const auto& f : settings_fields())
    if (f.traits.mcp == Mcp::Write && read_setting_arg(a, f, s)) given.push_back(f.key);
  auto was_given = [&](std::string_view key) {
    return std::ranges::find(given, key) != given.end();
  };

  if (was_given("catBreed")) s.catBreed = cats::normalize_cat_id(s.catBreed);
  if (was_given("renderMode")) {
    if (s.renderMode == "2d" && s.catBreed == "rivad") s.catBreed = "black";
  } else if (s.renderMode == "2d" && s.catBreed == "rivad") {
    s.renderMode = "3d";
  }
  auto tag_text = text_arg(a, "nameTagText");
  auto tag_material = text_arg(a, "nameTagMaterial");
  if ((tag_text || tag_material) && !cats::is_special_breed(s.catBreed)) {
    auto [entry, created] = s.catNameTags.try_emplace(s.catBreed);
    if (created) {
      entry->second = CatNameTagEntry{.hidden = false,
                                      .name = std::string(default_name_tag_text(
                                          s.catBreed, language_is_chinese(language_before))),
                                      .material = "silver"};
    }
    if (tag_text) {
      std::string name = collapse_whitespace(*tag_text);
      if (!name.empty() && s.collarColor == "none") s.collarColor = "red";
      entry->second.name = std::move(name);
    }
    if (tag_material) entry->second.material = normalize_name_tag_material(*tag_material);
  }
  if (was_given("liveCaptureEnabled") && !s.liveCaptureEnabled) s.liveHidePet = false;
  if (was_given("liveHidePet")) s.liveHidePet = s.liveHidePet && s.liveCaptureEnabled;
  return {};
}

McpToolResult update_settings(const json::Value& args, const ToolHooks& hooks) {
  auto blocked = find_blocked_setting_keys(args);
  if (!blocked.empty()) {
    std::string keys;
    for (auto k : blocked) {
      if (!keys.empty()) keys += ", ";
      keys += k;
    }
    return tool_error_result("Security/network settings (" + keys +
                             ") cannot be modified via MCP. Please change them directly in "
                             "Purrlin's menu or tray.");
  }
  auto done = change_settings(hooks, [&](AppSettings& s) { return apply_settings_args(args, s); });
  if (!done) return tool_error_result(done.error());
  return settings_result(*done);
}

// set_agent_status and trigger_action make the same event; only the refusal differs.
McpToolResult agent_tool(const json::Value& args, const ToolHooks& hooks,
                         std::string_view refusal) {
  agent::HookHints hints;
  if (!text_arg(args, "source")) hints.source = "MCP";
  auto event = agent::agent_event_from_hook(json::to_node(args), hints);
  if (!event) return tool_error_result(std::string(refusal));
  if (hooks.sink) hooks.sink(*event);
  return tool_text_result(
      {{"status", "dispatched"}, {"event", agent::agent_event_to_json(*event)}});
}

McpToolResult set_agent_status(const json::Value& args, const ToolHooks& hooks) {
  return agent_tool(
      args, hooks,
      "Invalid 'status'. Expected one of: working, thinking, waiting, done, error, idle.");
}

McpToolResult trigger_action(const json::Value& args, const ToolHooks& hooks) {
  return agent_tool(args, hooks,
                    "Invalid 'action'. Expected one of: happy, pet, angry, boop, chin, dizzy, "
                    "curious, think, sleep, wake, tail_pat.");
}

struct Tool {
  std::string_view name;
  McpToolResult (*run)(const json::Value&, const ToolHooks&);
};
constexpr Tool TOOLS[] = {
    {"list_cats", list_cats},
    {"get_cat_schema", get_cat_schema},
    {"upsert_cat", upsert_cat},
    {"patch_cat", patch_cat},
    {"switch_cat", switch_cat},
    {"delete_cat", delete_cat},
    {"get_settings", get_settings},
    {"update_settings", update_settings},
    {"set_agent_status", set_agent_status},
    {"trigger_action", trigger_action},
};

}  // namespace

json::Value McpToolResult::to_json() const {
  return {{"content", json::Value::array({{{"type", "text"}, {"text", text}}})},
          {"isError", is_error}};
}

McpToolResult tool_text_result(const json::Value& value) {
  return {json::write_pretty(value), false};
}

McpToolResult tool_error_result(std::string message) {
  return {std::move(message), true};
}

McpToolResult call_mcp_tool(std::string_view name, const json::Value& arguments,
                            const ToolHooks& hooks) {
  if (!hooks.settings) {
    // Without a store handed in, this call works on the file as it stands.
    settings::Store over_file{settings::Store::OverFile{}};
    ToolHooks with_store = hooks;
    with_store.settings = &over_file;
    return call_mcp_tool(name, arguments, with_store);
  }
  for (const auto& t : TOOLS)
    if (t.name == name) return t.run(arguments, hooks);
  return tool_error_result("Unknown tool: " + std::string(name));
}

std::expected<cats::CatSkinConfig, std::string> merge_cat_patch(std::string_view raw_id,
                                                                const json::Value& patch) {
  std::string id = cats::normalize_cat_id(raw_id);
  auto list = cats::load_all_cats();
  auto found = std::ranges::find(list, id, &cats::CatSkinConfig::id);
  if (found == list.end())
    return std::unexpected("Cat '" + id + "' not found. Use upsert_cat to create a new cat.");
  json::Value merged = cats::cat_skin_to_value(*found);
  if (!merged.is_object()) return std::unexpected("Internal serialization error");
  if (patch.is_object()) {
    for (auto it = patch.begin(); it != patch.end(); ++it)
      if (it.key() != "id" && it.key() != "builtin") merged[it.key()] = it.value();
  }
  auto cat = cats::cat_skin_from_value(merged);
  if (!cat) return std::unexpected("Invalid patch field: " + cat.error());
  return cats::upsert_cat_skin(std::move(*cat));
}

std::vector<std::string_view> find_blocked_setting_keys(const json::Value& arguments) {
  std::vector<const settings::SettingsField*> blocked;
  for (const auto& f : settings::settings_fields())
    if (f.traits.mcp == settings::Mcp::Blocked && member(arguments, f.key)) blocked.push_back(&f);
  std::ranges::sort(blocked, {}, [](auto* f) { return f->traits.refusal_order; });
  std::vector<std::string_view> out;
  for (auto* f : blocked) out.push_back(f->key);
  return out;
}

std::string_view default_name_tag_text(std::string_view cat_id, bool chinese) {
  for (const auto& d : NAME_TAG_DEFAULTS)
    if (d.id == cat_id) return chinese ? d.chinese : d.other;
  return {};
}

}  // namespace purrlin::mcp
