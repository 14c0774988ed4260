// Which built-in shell operations ("plugin:<group>|<operation>") each window may call. The
// program's own commands are not filtered here. The table comes from context/permissions.json.
#pragma once

#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace purrlin::assets {

// Where the calling page came from: the app's own store, or anything else.
enum class Origin { Local, Remote };

struct PermissionGroup {
  std::vector<std::string> operations;   // every operation of the group
  std::vector<std::string> default_set;  // what the group's "default" permission allows
};

// The shell's built-in operations, by group name ("window", "event", ...).
struct PermissionCatalogue {
  std::map<std::string, PermissionGroup, std::less<>> groups;
};

struct Grant {
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  Origin origin = Origin::Local;
};

// One row per allowed operation, keyed by its full name "plugin:<group>|<operation>".
struct PermissionTable {
  std::map<std::string, std::vector<Grant>, std::less<>> rows;
};

struct ResolvedPermissions {
  PermissionCatalogue catalogue;
  PermissionTable table;
};

// Reads the catalogue and the grants and resolves them into the table. Permission names:
// "core:default" (every group's default set), "core:<group>:default",
// "core:<group>:allow-<operation>" and "core:<group>:deny-<operation>" ("-" for "_"); a deny
// wins over any allow of the same grant.
std::expected<ResolvedPermissions, std::string> resolve_permissions(std::string_view json_text);

enum class CallRoute { BuiltIn, Command };

// The check made for every call from a page. Built-in operations pass only when granted to the
// calling window (or web view) for the page's origin; other names go to the command dispatcher
// when the page is the app's own. A refusal carries the text the page's call is rejected with.
std::expected<CallRoute, std::string> check_call(const PermissionTable& table,
                                                 std::string_view name,
                                                 std::string_view window_label,
                                                 std::string_view webview_label, Origin origin);

}  // namespace purrlin::assets
