#include "app/context.h"

#include "assets/asset_request.h"

namespace purrlin::app {

platform::WindowConfig shell_window_config(const assets::WindowConfig& w) {
  platform::WindowConfig c;
  c.label = w.label;
  c.url = w.url;
  c.title = w.title;
  c.width = w.width;
  c.height = w.height;
  if (w.x && w.y) c.position = platform::Point{*w.x, *w.y};
  c.visible = w.visible;
  c.focus_on_create = w.focus;
  c.focusable = w.focusable;
  c.resizable = w.resizable;
  c.decorations = w.decorations;
  c.transparent = w.transparent;
  c.shadow = w.shadow;
  c.always_on_top = w.always_on_top;
  c.skip_taskbar = w.skip_taskbar;
  c.all_workspaces = w.visible_on_all_workspaces;
  return c;
}

AppContext build_context() {
  auto d = std::make_shared<const assets::AppDescription>(
      assets::build_app_description(assets::FrontendAssets::embedded()));
  AppContext c;
  c.description = d;
  // The pages, straight from the store built into the executable.
  c.assets = [d](std::string_view path) -> std::expected<platform::Asset, std::string> {
    auto served = assets::serve_asset(d->store, path);
    if (!served) return std::unexpected(served.error());
    return platform::Asset{std::string(served->body.begin(), served->body.end()),
                           std::string(served->content_type)};
  };
  c.pet_window = shell_window_config(d->main_window);
  // Every page the shell shows comes from the store, so every call is of the app's own origin.
  c.guard = [d](std::string_view window,
                std::string_view name) -> std::expected<void, std::string> {
    auto route =
        assets::check_call(d->permissions.table, name, window, window, assets::Origin::Local);
    if (!route) return std::unexpected(route.error());
    return {};
  };
  return c;
}

}  // namespace purrlin::app
