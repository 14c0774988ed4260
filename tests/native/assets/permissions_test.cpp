#include <gtest/gtest.h>

#include <map>

#include "assets/app_description.h"

namespace purrlin::assets {
namespace {

const ResolvedPermissions& resolved() {
  static const ResolvedPermissions r = [] {
    auto p = resolve_permissions(permissions_context_json());
    if (!p) throw std::runtime_error(p.error());
    return std::move(*p);
  }();
  return r;
}

struct Call {
  const char* window;
  const char* name;
  bool allowed;
};

class PermissionCheck : public ::testing::TestWithParam<Call> {};

TEST_P(PermissionCheck, GrantsOrRefusesWithTheAclText) {
  const Call& c = GetParam();
  auto route = check_call(resolved().table, c.name, c.window, c.window, Origin::Local);
  if (c.allowed) {
    ASSERT_TRUE(route) << route.error();
  } else {
    ASSERT_FALSE(route);
    EXPECT_EQ(route.error(), std::string("Command ") + c.name + " not allowed by ACL");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, PermissionCheck,
    ::testing::Values(
        Call{"main", "plugin:window|start_dragging", true},
        Call{"main", "plugin:window|show", true}, Call{"live", "plugin:window|close", true},
        Call{"wardrobe", "plugin:window|set_size", true},
        Call{"menu", "plugin:window|inner_size", true}, Call{"menu", "plugin:event|emit_to", true},
        Call{"menu", "plugin:menu|popup", true}, Call{"main", "plugin:app|shell_version", true},
        Call{"menu", "plugin:window|set_focus", false},
        Call{"main", "plugin:window|set_title", false},
        Call{"main", "plugin:window|set_cursor_grab", false},
        Call{"main", "plugin:app|exit", false},
        Call{"main", "plugin:webview|create_webview_window", false},
        Call{"main", "plugin:webview|print", false},
        Call{"skill-host", "plugin:event|listen", true},
        Call{"skill-host", "plugin:event|emit", false},
        Call{"skill-host", "plugin:window|show", false},
        Call{"skill-host", "plugin:app|version", false},
        Call{"settings", "plugin:event|listen", false},
        Call{"settings", "plugin:window|show", false}, Call{"", "plugin:window|show", false},
        Call{"main", "plugin:window|no_such_operation", false}, Call{"main", "plugin:", false},
        Call{"MAIN", "plugin:window|show", false}));

TEST(PermissionCheck, ProgramCommandsPassInEveryWindowWhateverTheName) {
  for (const char* window : {"main", "menu", "wardrobe", "live", "skill-host", "other"}) {
    for (const char* name : {"update_settings", "skills_install", "set_focus", "", "Plugin:x|y"}) {
      EXPECT_EQ(check_call(resolved().table, name, window, window, Origin::Local),
                CallRoute::Command)
          << window << " " << name;
    }
  }
}

TEST(PermissionCheck, PagesFromElsewhereReachNothing) {
  for (const char* name : {"plugin:event|listen", "update_settings"}) {
    auto r = check_call(resolved().table, name, "main", "main", Origin::Remote);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), std::string("Command ") + name + " not allowed by ACL");
  }
}

TEST(PermissionTable, HasOneHundredRowsForTheFourAppWindows) {
  const auto& r = resolved();
  size_t operations = 0;
  for (const auto& [name, group] : r.catalogue.groups) operations += group.operations.size();
  EXPECT_EQ(operations, 165u);
  EXPECT_EQ(r.table.rows.size(), 100u);

  std::map<std::string, size_t> by_group;
  for (const auto& [name, grants] : r.table.rows) {
    const std::string group = name.substr(7, name.find('|') - 7);
    ++by_group[group];
    const bool listen = name == "plugin:event|listen";
    ASSERT_EQ(grants.size(), listen ? 2u : 1u) << name;
    EXPECT_EQ(grants[0].windows, (std::vector<std::string>{"main", "menu", "wardrobe", "live"}));
    EXPECT_TRUE(grants[0].webviews.empty());
    if (listen) {
      EXPECT_EQ(grants[1].windows, std::vector<std::string>{"skill-host"});
    }
  }
  EXPECT_EQ(by_group, (std::map<std::string, size_t>{{"app", 8},
                                                     {"event", 4},
                                                     {"image", 5},
                                                     {"menu", 22},
                                                     {"path", 8},
                                                     {"resources", 1},
                                                     {"tray", 12},
                                                     {"webview", 4},
                                                     {"window", 36}}));
}

TEST(ResolvePermissions, RejectsWhatTheCatalogueDoesNotKnow) {
  const char* base = R"({"groups":{"window":{"operations":["show","hide"],"default":["show"]}},
                         "grants":[{"windows":["main"],"local":true,"permissions":[%s]}]})";
  const auto doc = [&](const char* perms) {
    char buf[512];
    std::snprintf(buf, sizeof buf, base, perms);
    return std::string(buf);
  };
  EXPECT_TRUE(resolve_permissions(doc(R"("core:default")")));
  EXPECT_TRUE(resolve_permissions(doc(R"("core:window:allow-hide")")));
  EXPECT_FALSE(resolve_permissions(doc(R"("core:window:allow-close")")));
  EXPECT_FALSE(resolve_permissions(doc(R"("core:tray:default")")));
  EXPECT_FALSE(resolve_permissions(doc(R"("window:allow-show")")));
  EXPECT_FALSE(resolve_permissions("{"));

  auto denied = resolve_permissions(doc(R"("core:default","core:window:deny-show")"));
  ASSERT_TRUE(denied);
  EXPECT_TRUE(denied->table.rows.empty());
}

}  // namespace
}  // namespace purrlin::assets
