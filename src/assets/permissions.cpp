#include "assets/permissions.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

namespace purrlin::assets {
namespace {

constexpr std::string_view PLUGIN_PREFIX = "plugin:";

std::string dashed(std::string s) {
  std::ranges::replace(s, '_', '-');
  return s;
}

std::string refusal(std::string_view name) {
  return "Command " + std::string(name) + " not allowed by ACL";
}

bool contains(const std::vector<std::string>& xs, std::string_view x) {
  return std::ranges::find(xs, x) != xs.end();
}

using OpSet = std::set<std::pair<std::string, std::string>>;  // (group, operation)

// Expands one permission name into the operations it allows (or denies).
std::expected<void, std::string> expand(const PermissionCatalogue& cat, std::string_view perm,
                                        OpSet& allow, OpSet& deny) {
  if (perm == "core:default") {
    for (const auto& [g, group] : cat.groups) {
      for (const auto& op : group.default_set) allow.emplace(g, op);
    }
    return {};
  }
  const auto bad = [&] { return std::unexpected("unknown permission " + std::string(perm)); };
  if (!perm.starts_with("core:")) return bad();
  const std::string_view rest = perm.substr(5);
  const size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return bad();
  const auto it = cat.groups.find(rest.substr(0, colon));
  if (it == cat.groups.end()) return bad();
  const std::string& g = it->first;
  const std::string_view what = rest.substr(colon + 1);
  if (what == "default") {
    for (const auto& op : it->second.default_set) allow.emplace(g, op);
    return {};
  }
  for (const auto& op : it->second.operations) {
    if (what == "allow-" + dashed(op))
      return allow.emplace(g, op), std::expected<void, std::string>{};
    if (what == "deny-" + dashed(op))
      return deny.emplace(g, op), std::expected<void, std::string>{};
  }
  return bad();
}

std::expected<PermissionCatalogue, std::string> read_catalogue(const nlohmann::json& doc) {
  PermissionCatalogue cat;
  for (const auto& [name, g] : doc.at("groups").items()) {
    PermissionGroup group{g.at("operations").get<std::vector<std::string>>(),
                          g.at("default").get<std::vector<std::string>>()};
    for (const auto& op : group.default_set) {
      if (!contains(group.operations, op)) {
        std::string msg = "default set of ";
        msg += name;
        msg += " names unknown operation ";
        msg += op;
        return std::unexpected(std::move(msg));
      }
    }
    cat.groups.emplace(name, std::move(group));
  }
  return cat;
}

}  // namespace

std::expected<ResolvedPermissions, std::string> resolve_permissions(std::string_view json_text) {
  try {
    const auto doc = nlohmann::json::parse(json_text);
    auto cat = read_catalogue(doc);
    if (!cat) return std::unexpected(cat.error());
    ResolvedPermissions out{std::move(*cat), {}};
    for (const auto& g : doc.at("grants")) {
      Grant grant;
      grant.windows = g.at("windows").get<std::vector<std::string>>();
      grant.webviews = g.value("webviews", std::vector<std::string>{});
      grant.origin = g.at("local").get<bool>() ? Origin::Local : Origin::Remote;
      if (std::ranges::any_of(grant.windows, [](const auto& w) { return w.empty(); })) {
        return std::unexpected("empty window label in grant " + g.value("identifier", ""));
      }
      OpSet allow, deny;
      for (const auto& perm : g.at("permissions")) {
        if (auto r = expand(out.catalogue, perm.get<std::string>(), allow, deny); !r) {
          return std::unexpected(r.error());
        }
      }
      for (const auto& [group, op] : allow) {
        if (deny.contains({group, op})) continue;
        std::string key(PLUGIN_PREFIX);
        key += group;
        key += '|';
        key += op;
        out.table.rows[key].push_back(grant);
      }
    }
    return out;
  } catch (const nlohmann::json::exception& e) {
    return std::unexpected(std::string("permission table: ") + e.what());
  }
}

std::expected<CallRoute, std::string> check_call(const PermissionTable& table,
                                                 std::string_view name,
                                                 std::string_view window_label,
                                                 std::string_view webview_label, Origin origin) {
  if (!name.starts_with(PLUGIN_PREFIX)) {
    // Only the app's own pages reach the program's commands.
    if (origin == Origin::Local) return CallRoute::Command;
    return std::unexpected(refusal(name));
  }
  const auto row = table.rows.find(name);
  if (row != table.rows.end()) {
    for (const Grant& g : row->second) {
      const bool labelled =
          contains(g.windows, window_label) || contains(g.webviews, webview_label);
      if (labelled && g.origin == origin) return CallRoute::BuiltIn;
    }
  }
  return std::unexpected(refusal(name));
}

}  // namespace purrlin::assets
