#include "mcp/mcp_tools.h"

#include <algorithm>

#include "agent/hook_payload.h"
#include "cats/cat_id.h"
#include "cats/cat_schema.h"
#include "cats/cat_store.h"
#include "settings/patch.h"
#include "settings/settings.h"

namespace purrlin::mcp {

namespace {

using settings::AppSettings;
using Edited = std::expected<void, std::string>;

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

// A file that could not be written is the tool's failure.
std::expected<AppSettings, std::string> changed(
    const std::expected<settings::Change, std::string>& done) {
  if (!done) return std::unexpected(done.error());
  const auto& write_error = done->write_error;
  if (write_error) return std::unexpected("Failed to save settings: " + *write_error);
  return done->now;
}

// Changes the settings as every page and tool change is made.
std::expected<AppSettings, std::string> change_settings(const ToolHooks& hooks,
                                                        const settings::Patch& patch) {
  return changed(settings::apply_patch(store(hooks), patch, settings::Origin::Tool));
}

// Makes `id` the active cat, with the mode it can be shown in.
std::expected<AppSettings, std::string> activate_cat(const ToolHooks& hooks,
                                                     const std::string& id) {
  settings::Patch patch{.named = {"catBreed"}};
  patch.values.catBreed = id;
  return change_settings(hooks, patch);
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
  auto done = activate_cat(hooks, id);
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
    auto done = changed(store(hooks).apply(
        [&](AppSettings& s) -> Edited {
          if (s.catBreed == id) s.catBreed = "black";
          return {};
        },
        settings::Origin::Tool));
    if (!done) return tool_error_result(done.error());
  }
  return tool_text_result({{"status", "deleted"}, {"id", id}});
}

McpToolResult get_settings(const json::Value&, const ToolHooks& hooks) {
  return settings_result(store(hooks).get());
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
  auto patch = settings::tool_patch(args);
  if (!patch) return tool_error_result(patch.error());
  auto done = change_settings(hooks, *patch);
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
  out.reserve(blocked.size());
  for (auto* f : blocked) out.push_back(f->key);
  return out;
}

}  // namespace purrlin::mcp
