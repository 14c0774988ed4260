#include "assets/app_description.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "assets/browser_args.h"
#include "core/log.h"

namespace purrlin::assets {
namespace {

std::optional<std::uint64_t> parse_number(std::string_view s) {
  if (s.empty() || (s.size() > 1 && s.front() == '0')) return std::nullopt;
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// "http://<loopback host>:<port>" and nothing more.
std::optional<DevUrl> parse_dev_url(std::string_view url) {
  constexpr std::string_view scheme = "http://";
  if (!url.starts_with(scheme)) return std::nullopt;
  url.remove_prefix(scheme.size());
  if (url.ends_with('/')) url.remove_suffix(1);
  const size_t colon = url.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string host(url.substr(0, colon));
  if (host != "localhost" && host != "127.0.0.1" && host != "[::1]") return std::nullopt;
  auto port = parse_number(url.substr(colon + 1));
  if (!port || *port == 0 || *port > 65535) return std::nullopt;
  return DevUrl{host, static_cast<std::uint16_t>(*port)};
}

WindowConfig read_window(const nlohmann::json& w) {
  WindowConfig c;
  c.label = w.at("label").get<std::string>();
  c.url = w.at("url").get<std::string>();
  c.title = w.at("title").get<std::string>();
  c.width = w.at("width").get<double>();
  c.height = w.at("height").get<double>();
  if (w.contains("x")) c.x = w["x"].get<double>();
  if (w.contains("y")) c.y = w["y"].get<double>();
  const auto flag = [&](const char* key, bool& field) { field = w.value(key, field); };
  flag("center", c.center);
  flag("create", c.create);
  flag("visible", c.visible);
  flag("focus", c.focus);
  flag("focusable", c.focusable);
  flag("transparent", c.transparent);
  flag("decorations", c.decorations);
  flag("shadow", c.shadow);
  flag("alwaysOnTop", c.always_on_top);
  flag("alwaysOnBottom", c.always_on_bottom);
  flag("visibleOnAllWorkspaces", c.visible_on_all_workspaces);
  flag("skipTaskbar", c.skip_taskbar);
  flag("resizable", c.resizable);
  flag("maximizable", c.maximizable);
  flag("minimizable", c.minimizable);
  flag("closable", c.closable);
  flag("fullscreen", c.fullscreen);
  flag("maximized", c.maximized);
  flag("dragDropEnabled", c.drag_drop_enabled);
  flag("contentProtected", c.content_protected);
  flag("acceptFirstMouse", c.accept_first_mouse);
  flag("hiddenTitle", c.hidden_title);
  flag("javascriptEnabled", c.javascript_enabled);
  flag("linkPreview", c.link_preview);
  flag("autofill", c.autofill);
  flag("incognito", c.incognito);
  flag("zoomHotkeys", c.zoom_hotkeys);
  flag("browserExtensions", c.browser_extensions);
  c.browser_args = std::string(WEBVIEW_BROWSER_ARGS);
  return c;
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
  SemVer v;
  if (const size_t plus = text.find('+'); plus != std::string_view::npos) {
    v.build = text.substr(plus + 1);
    if (v.build.empty()) return std::nullopt;
    text = text.substr(0, plus);
  }
  if (const size_t dash = text.find('-'); dash != std::string_view::npos) {
    v.pre_release = text.substr(dash + 1);
    if (v.pre_release.empty()) return std::nullopt;
    text = text.substr(0, dash);
  }
  std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  for (size_t i = 0; i < 3; ++i) {
    const size_t dot = i < 2 ? text.find('.') : text.size();
    if (dot == std::string_view::npos) return std::nullopt;
    auto n = parse_number(text.substr(0, dot));
    if (!n) return std::nullopt;
    *parts[i] = *n;
    text = i < 2 ? text.substr(dot + 1) : std::string_view{};
  }
  return v;
}

std::vector<std::uint8_t> default_window_icon() {
  constexpr int N = 32;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(N) * N * 4, 0);
  const auto put = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::uint8_t* p = &px[static_cast<std::size_t>(y * N + x) * 4];
    p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
  };
  for (int y = 0; y < N; ++y) {
    for (int x = 0; x < N; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      const bool head = std::hypot(cx - 16, (cy - 19) * 1.1) < 11.5;
      // Two ears: triangles rising from the top of the head.
      const bool left_ear =
          cy > 3 && cy < 14 && cx > 5 + (14 - cy) * 0.1 && cx < 5 + (cy - 3) * 0.9;
      const bool right_ear =
          cy > 3 && cy < 14 && cx < 27 - (14 - cy) * 0.1 && cx > 27 - (cy - 3) * 0.9;
      if (!(head || left_ear || right_ear)) continue;
      const bool eye = std::hypot(cx - 11.5, cy - 18) < 2.2 || std::hypot(cx - 20.5, cy - 18) < 2.2;
      const bool nose = std::abs(cx - 16) + std::abs(cy - 23) < 1.6;
      if (eye) {
        put(x, y, 0xc8, 0xf5, 0x38);
      } else if (nose) {
        put(x, y, 0xf4, 0x8f, 0xb1);
      } else {
        put(x, y, 0x24, 0x21, 0x2e);
      }
    }
  }
  return px;
}

AppDescription build_app_description(FrontendAssets store) {
  try {
    const auto app = nlohmann::json::parse(app_context_json());
    const auto version_text = app.at("version").get<std::string>();
    auto version = parse_semver(version_text);
    if (!version || version_text != APP_VERSION) fatal("bad version " + version_text);
    const auto dev_url_text = app.at("build").at("devUrl").get<std::string>();
    auto dev_url = parse_dev_url(dev_url_text);
    if (!dev_url) fatal("bad development address " + dev_url_text);
    auto permissions = resolve_permissions(permissions_context_json());
    if (!permissions) fatal(permissions.error());

    const auto& bundle = app.at("bundle");
    return AppDescription{
        .product_name = app.at("productName").get<std::string>(),
        .version = std::move(*version),
        .identifier = app.at("identifier").get<std::string>(),
        .package_name = app.at("packageName").get<std::string>(),
        .description = app.at("description").get<std::string>(),
        .author = app.at("author").get<std::string>(),
        .default_window_icon = default_window_icon(),
        .main_window = read_window(app.at("mainWindow")),
        .dev_url = std::move(*dev_url),
        .frontend_dist = app.at("build").at("frontendDist").get<std::string>(),
        .bundle_icons = bundle.at("icons").get<std::vector<std::string>>(),
        .macos_minimum_system_version = bundle.at("macOSMinimumSystemVersion").get<std::string>(),
        .linux_package_release = bundle.at("linuxPackageRelease").get<std::string>(),
        .mobile_minimum_system_version = bundle.at("mobileMinimumSystemVersion").get<std::string>(),
        .transparent_page_background = app.at("macOSPrivateApi").get<bool>(),
        .global_shell_api = app.at("withGlobalShellApi").get<bool>(),
        .permissions = std::move(*permissions),
        .store = std::move(store),
    };
  } catch (const nlohmann::json::exception& e) {
    fatal(std::string("application description: ") + e.what());
  }
}

}  // namespace purrlin::assets
