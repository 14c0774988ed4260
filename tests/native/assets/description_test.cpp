#include <gtest/gtest.h>

#include "assets/app_description.h"
#include "assets/browser_args.h"
#include "store_fixture.h"

namespace purrlin::assets {
namespace {

AppDescription describe_with_empty_store() {
  return build_app_description(FrontendAssets({}));
}

TEST(AppDescription, CarriesTheIdentityAndTheOneVersion) {
  const AppDescription d = describe_with_empty_store();
  EXPECT_EQ(APP_VERSION, "5.2.3");
  EXPECT_EQ(d.product_name, "Purrlin");
  EXPECT_EQ(d.identifier, "com.purrlin.pet");
  EXPECT_EQ(d.package_name, "purrlin-pet");
  EXPECT_EQ(d.description,
            "Cross-platform desktop cat typing & mouse companion for Windows and macOS");
  EXPECT_EQ(std::tie(d.version.major, d.version.minor, d.version.patch),
            std::make_tuple(5u, 2u, 3u));
  EXPECT_TRUE(d.version.pre_release.empty());
  EXPECT_TRUE(d.version.build.empty());
  EXPECT_EQ(d.default_window_icon.size(), 4096u);
  EXPECT_EQ(d.dev_url.port, 1420);
  EXPECT_EQ(d.frontend_dist, "../dist");
  EXPECT_EQ(d.macos_minimum_system_version, "10.13");
  EXPECT_EQ(d.permissions.table.rows.size(), 100u);
}

TEST(AppDescription, PetWindowDiffersFromTheShellDefaultsExactlyWhereIntended) {
  const WindowConfig w = describe_with_empty_store().main_window;
  WindowConfig expected;  // the shell's defaults: 800 x 600, framed, opaque, focused
  expected.label = "main";
  expected.url = "index.html";
  expected.title = "Purrlin";
  expected.width = 420;
  expected.height = 440;
  expected.browser_args = std::string(WEBVIEW_BROWSER_ARGS);
  expected.resizable = false;
  expected.focus = false;
  expected.transparent = true;
  expected.decorations = false;
  expected.always_on_top = true;
  expected.skip_taskbar = true;
  expected.shadow = false;
  const auto fields = [](const WindowConfig& c) {
    return std::make_tuple(c.label, c.url, c.title, c.width, c.height, c.x, c.y, c.center, c.create,
                           c.visible, c.focus, c.focusable, c.transparent, c.decorations, c.shadow,
                           c.always_on_top, c.always_on_bottom, c.visible_on_all_workspaces,
                           c.skip_taskbar, c.resizable, c.maximizable, c.minimizable, c.closable,
                           c.fullscreen, c.maximized, c.drag_drop_enabled, c.content_protected,
                           c.accept_first_mouse, c.hidden_title, c.javascript_enabled,
                           c.link_preview, c.autofill, c.incognito, c.zoom_hotkeys,
                           c.browser_extensions, c.browser_args);
  };
  EXPECT_EQ(fields(w), fields(expected));
}

TEST(AppDescription, TakesTheStoreItIsGiven) {
  testing::FakeStore fake;
  fake.add("/index.html", "<pet>");
  const AppDescription d = build_app_description(fake.build());
  EXPECT_EQ(testing::text(*d.store.get("/index.html")), "<pet>");
}

TEST(ParseSemver, AcceptsOnlyWellFormedVersions) {
  EXPECT_TRUE(parse_semver("0.0.0"));
  EXPECT_EQ(parse_semver("1.20.3-beta.1+build.5")->pre_release, "beta.1");
  EXPECT_EQ(parse_semver("1.20.3-beta.1+build.5")->build, "build.5");
  for (const char* bad : {"", "5", "5.2", "5.2.3.4", "05.2.3", "5.2.x", "5..3", "5.2.3-", "5.2.3+",
                          "-1.2.3", "5.2.3 "}) {
    EXPECT_FALSE(parse_semver(bad)) << bad;
  }
}

TEST(WebviewBrowserArgs, IsTheFixedSwitchList) {
  EXPECT_EQ(WEBVIEW_BROWSER_ARGS.size(), 895u);
  EXPECT_TRUE(
      WEBVIEW_BROWSER_ARGS.starts_with("--autoplay-policy=no-user-gesture-required "
                                       "--disable-background-networking --disable-sync "));
  EXPECT_TRUE(WEBVIEW_BROWSER_ARGS.ends_with(
      " --js-flags=\"--max-old-space-size=40 --optimize-for-size\""));
  EXPECT_EQ(WEBVIEW_BROWSER_ARGS.find("  "), std::string_view::npos);
}

}  // namespace
}  // namespace purrlin::assets
