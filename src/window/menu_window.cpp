#include "window/menu_window.h"

#include <algorithm>

#include "core/event_names.h"
#include "core/log.h"
#include "window/pet_window.h"

namespace purrlin::window {

platform::WindowConfig menu_window_config() {
  platform::WindowConfig c;
  c.label = std::string(MENU_LABEL);
  c.url = "menu.html";
  c.title = "Purrlin Menu";
  c.width = MENU_WIDTH;
  c.height = MENU_HEIGHT;
  c.visible = false;
  c.resizable = false;
  c.decorations = false;
  c.transparent = true;
  c.shadow = false;
  c.always_on_top = true;
  c.skip_taskbar = true;
  return c;
}

platform::Point menu_window_position(const platform::Rect& pet, const platform::Size& menu,
                                     const platform::Rect& screen) {
  double left = pet.x - MENU_GAP - menu.width;
  double x = left >= screen.x ? left : pet.x + pet.width + MENU_GAP;
  double max_x = std::max(screen.x, screen.x + screen.width - menu.width);
  double max_y = std::max(screen.y, screen.y + screen.height - menu.height);
  return {std::clamp(x, screen.x, max_x), std::clamp(pet.y, screen.y, max_y)};
}

namespace {

const platform::Screen* screen_of(const std::vector<platform::Screen>& screens,
                                  const platform::Rect& r) {
  for (auto& s : screens) {
    auto f = s.frame;
    double cx = r.x / s.scale, cy = r.y / s.scale;
    if (cx >= f.x && cx < f.x + f.width && cy >= f.y && cy < f.y + f.height) return &s;
  }
  return screens.empty() ? nullptr : &screens.front();
}

void on_menu_event(Windows& w, platform::WindowEvent e) {
  if (e == platform::WindowEvent::Focused) {
    w.wardrobe_keep_open = false;
    return;
  }
  if (e != platform::WindowEvent::Unfocused) return;
  if (w.wardrobe_keep_open) return;
  if (std::chrono::steady_clock::now() - w.menu_opened_at.get() < MENU_BLUR_GRACE) return;
  w.shell.post([&w] {
    if (w.menu_open && !w.wardrobe_keep_open) hide_menu_window(w);
  });
}

}  // namespace

std::expected<void, std::string> show_menu_window(
    Windows& w, std::optional<std::pair<int32_t, int32_t>> anchor) {
  auto& shell = w.shell;
  const std::string label(MENU_LABEL);
  ++w.menu_generation;
  if (!shell.has_window(label)) {
    if (auto r = shell.create_window(menu_window_config()); !r) {
      log_line("open_context_menu: failed to build menu window: " + r.error());
      return r;
    }
    shell.on_window_event(label, [&w](platform::WindowEvent e) { on_menu_event(w, e); });
  }
  w.menu_opened_at.set(std::chrono::steady_clock::now());
  w.menu_from_tray = anchor.has_value();
  w.menu_open = true;
  w.menu_window_shown = true;

  if (auto pet = shell.window_frame(PET_LABEL)) {
    auto screens = w.desktop.screens();
    if (auto* s = screen_of(screens, *pet)) {
      double k = s->scale;
      platform::Rect usable{s->visible.x * k, s->visible.y * k, s->visible.width * k,
                            s->visible.height * k};
      shell.set_window_position(
          label, menu_window_position(*pet, {MENU_WIDTH * k, MENU_HEIGHT * k}, usable));
    }
  }
  shell.show_window(label);
  shell.focus_window(label);
  reapply_pet_window_level(w);
  shell.emit(label, events::MENU_OPENED, "null");
  return {};
}

void hide_menu_window(Windows& w) {
  auto& shell = w.shell;
  shell.hide_window(MENU_LABEL);
  w.menu_hidden_at.set(std::chrono::steady_clock::now());
  w.menu_open = false;
  w.menu_window_shown = false;
  w.wardrobe_keep_open = false;
  reapply_pet_window_level(w);
}

}  // namespace purrlin::window
