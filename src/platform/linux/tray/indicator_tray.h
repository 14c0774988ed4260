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

namespace purrlin::platform::gtk {

class IndicatorTray {
 public:
  struct Config {
    std::string id;
    std::string_view png;
    std::string tooltip;
    std::string item_label;
    std::function<void()> on_activate;
  };
  // Fails only when the icon does not decode or its file cannot be written.
  static std::expected<std::unique_ptr<IndicatorTray>, std::string> create(Config config);
  ~IndicatorTray();
  void set_tooltip(std::string_view tooltip);
  void set_item_label(std::string_view label);

 private:
  IndicatorTray() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace purrlin::platform::gtk
