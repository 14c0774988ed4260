// The tray icon on Linux desktops: an Ayatana AppIndicator (a StatusNotifierItem on the session
// bus). Such an item shows its own menu on a click, so the menu holds one item that does what a
// click on the icon does; a middle click runs it directly. Without a tray host the item simply
// stays unseen. Main thread only.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell.h"

namespace purrlin::platform::gtk {

class IndicatorTray {
 public:
  struct Config {
    std::string id;
    std::string_view png;
    std::string tooltip;
    std::string item_label;
    std::function<void()> on_activate;
    std::vector<TrayItem> items;
    std::vector<TrayItem> submenus;
    std::function<void(std::string)> on_item;
  };
  // Fails only when the icon does not decode or its file cannot be written.
  static std::expected<std::unique_ptr<IndicatorTray>, std::string> create(Config config);
  ~IndicatorTray();
  void set_tooltip(std::string_view tooltip);
  void set_item_label(std::string_view label);
  // An item or submenu head of the configuration, by its id.
  void set_entry_label(std::string_view entry, std::string_view label);
  void set_submenu(std::string_view submenu, const std::vector<TrayItem>& items);
  struct Impl;

 private:
  IndicatorTray() = default;
  std::unique_ptr<Impl> impl_;
};

}  // namespace purrlin::platform::gtk
