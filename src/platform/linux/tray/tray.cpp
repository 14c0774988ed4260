// The shell's tray icons, each an indicator item.
#include "platform/linux/linux_shell.h"
#include "platform/linux/tray/indicator_tray.h"

namespace purrlin::platform::gtk {

std::expected<void, std::string> LinuxShell::create_tray(TrayConfig c) {
  if (!is_main_thread()) {
    auto r = run_on_main_and_wait<std::expected<void, std::string>>(
        *this,
        std::function<std::expected<void, std::string>()>([this, c] { return create_tray(c); }));
    return r ? *r : std::unexpected(std::string("tray creation timed out"));
  }
  // The item carries no click position: the pointer stands in for it.
  auto on_click = c.on_click;
  auto tray = IndicatorTray::create({.id = c.id,
                                     .png = c.png,
                                     .tooltip = c.tooltip,
                                     .item_label = c.item_label,
                                     .on_activate =
                                         [on_click] {
                                           if (on_click) on_click(pointer_physical());
                                         },
                                     .items = c.items,
                                     .submenus = c.submenus,
                                     .on_item = c.on_item});
  if (!tray) return std::unexpected(tray.error());
  trays_[c.id] = std::move(*tray);
  return {};
}

void LinuxShell::set_tray_tooltip(std::string_view id, std::string_view tooltip) {
  std::string i(id), t(tooltip);
  on_main([this, i, t] {
    if (auto it = trays_.find(i); it != trays_.end()) it->second->set_tooltip(t);
  });
}

void LinuxShell::set_tray_submenu(std::string_view id, std::string_view submenu,
                                  std::vector<TrayItem> items) {
  std::string i(id), sm(submenu);
  on_main([this, i, sm, items = std::move(items)] {
    if (auto it = trays_.find(i); it != trays_.end()) it->second->set_submenu(sm, items);
  });
}

void LinuxShell::set_tray_item_label(std::string_view id, std::string_view label) {
  std::string i(id), l(label);
  on_main([this, i, l] {
    if (auto it = trays_.find(i); it != trays_.end()) it->second->set_item_label(l);
  });
}

void LinuxShell::set_tray_entry_label(std::string_view id, std::string_view entry,
                                      std::string_view label) {
  std::string i(id), e(entry), l(label);
  on_main([this, i, e, l] {
    if (auto it = trays_.find(i); it != trays_.end()) it->second->set_entry_label(e, l);
  });
}

}  // namespace purrlin::platform::gtk
