#include "app/context.h"

#include "assets/asset_request.h"
#include "assets/frontend_assets.h"
#include "window/pet_window.h"

namespace purrlin::app {

namespace {
// The pages, straight from the store built into the executable.
platform::AssetSource store_assets() {
  return [](std::string_view path) -> std::expected<platform::Asset, std::string> {
    static const assets::FrontendAssets store = assets::FrontendAssets::embedded();
    auto served = assets::serve_asset(store, path);
    if (!served) return std::unexpected(served.error());
    return platform::Asset{std::string(served->body.begin(), served->body.end()),
                           std::string(served->content_type)};
  };
}
}  // namespace

AppContext build_context() {
  AppContext c;
  c.assets = store_assets();
  c.pet_window = window::pet_window_config();
  return c;
}

}  // namespace purrlin::app
