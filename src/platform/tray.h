// The app's icons in the desktop's tray, with their menus.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"

namespace purrlin::platform {

// One entry of the tray's menu; with `checked` set it is a check item.
struct TrayItem {
  std::string id;
  std::string label;
  std::optional<bool> checked;
};

struct TrayConfig {
  std::string id;
  std::string png;  // icon bytes
  std::string tooltip;
  // Trays whose clicks always open a menu get one item with this label that does what a click on
  // the icon does.
  std::string item_label;
  std::function<void(Point /*click, physical*/)> on_click;
  // Items after the click item, then submenus (id and title) whose items the app sets later.
  std::vector<TrayItem> items;
  std::vector<TrayItem> submenus;
  std::function<void(std::string /*item id*/)> on_item;
};

class Tray {
 public:
  virtual ~Tray() = default;

  virtual std::expected<void, std::string> create_tray(TrayConfig config) = 0;
  virtual void set_tray_tooltip(std::string_view id, std::string_view tooltip) = 0;
  virtual void set_tray_item_label(std::string_view id, std::string_view label) = 0;
  // Relabels one of the items or submenu heads the tray was created with, found by its id.
  virtual void set_tray_entry_label(std::string_view id, std::string_view entry,
                                    std::string_view label) = 0;
  // Replaces the items of a submenu the tray was created with.
  virtual void set_tray_submenu(std::string_view id, std::string_view submenu,
                                std::vector<TrayItem> items) = 0;
};

}  // namespace purrlin::platform
