// Everything about the application fixed when the executable is built: identity, the pet
// window the shell creates by itself, packaging values, the permission table and the store.
// The values live in context/app.json and context/permissions.json.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/app_version.h"
#include "assets/frontend_assets.h"
#include "assets/permissions.h"

namespace purrlin::assets {

struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre_release, build;
};

// "MAJOR.MINOR.PATCH[-pre][+build]" without leading zeros.
std::optional<SemVer> parse_semver(std::string_view text);

// Settings of a web-view window as the shell creates it.
struct WindowConfig {
  std::string label;
  std::string url;  // a path inside the embedded store
  std::string title;
  double width = 800, height = 600;
  std::optional<double> x, y;
  bool center = false;
  bool create = true;
  bool visible = true;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool decorations = true;
  bool shadow = true;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool skip_taskbar = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool drag_drop_enabled = true;
  bool content_protected = false;
  bool accept_first_mouse = false;
  bool hidden_title = false;
  bool javascript_enabled = true;
  bool link_preview = true;
  bool autofill = true;
  bool incognito = false;
  bool zoom_hotkeys = false;
  bool browser_extensions = false;
  std::string browser_args;
};

struct DevUrl {
  std::string host;
  std::uint16_t port = 0;
};

struct AppDescription {
  std::string product_name;
  SemVer version;
  std::string identifier;
  std::string package_name;
  std::string description;
  std::string author;
  std::vector<std::uint8_t> default_window_icon;  // 32 x 32, 8-bit RGBA, row by row
  WindowConfig main_window;

  // Development and packaging values; a packaged run never reads them.
  DevUrl dev_url;
  std::string frontend_dist;
  std::vector<std::string> bundle_icons;
  std::string macos_minimum_system_version;
  std::string linux_package_release;
  std::string mobile_minimum_system_version;

  bool transparent_page_background = true;  // the platform's no-background web-view setting
  bool global_shell_api = false;            // pages import the shell modules instead

  ResolvedPermissions permissions;
  FrontendAssets store;
};

// Assembles the description from the build-time constants and takes the store. A constant
// that does not parse is an internal failure and ends the process.
AppDescription build_app_description(FrontendAssets store);

// The embedded texts of context/app.json and context/permissions.json.
std::string_view app_context_json();
std::string_view permissions_context_json();

// The default window icon: a cat's head drawn at 32 x 32.
std::vector<std::uint8_t> default_window_icon();

}  // namespace purrlin::assets
