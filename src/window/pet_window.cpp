#include "window/pet_window.h"

#include <algorithm>
#include <cmath>

#include "core/event_names.h"
#include "platform/main_thread.h"
#include "window/bubble_headroom.h"
#include "window/pet_placement.h"

namespace purrlin::window {

namespace {

struct BaseSize {
  std::string_view layout;
  int width, height;
};
constexpr BaseSize BASE_SIZES[] = {{"108", 540, 456}, {"98", 480, 450}};
constexpr std::pair<int, int> DEFAULT_BASE{420, 440};

constexpr int MIN_SIDE = 100;

// Half away from zero; NaN and anything not above the minimum become the minimum.
int side(double v) {
  double r = std::round(v);
  if (!(r > MIN_SIDE)) return MIN_SIDE;
  return r >= 2147483647.0 ? 2147483647 : static_cast<int>(r);
}

}  // namespace

std::pair<int, int> base_size_for_layout(std::string_view layout) {
  for (auto& b : BASE_SIZES) {
    if (b.layout == layout) return {b.width, b.height};
  }
  return DEFAULT_BASE;
}

std::pair<int, int> size_for_scale(std::string_view layout, double scale) {
  auto [bw, bh] = base_size_for_layout(layout);
  // A NaN passes both bounds, and the minimum side then catches it.
  double s = scale < 0.2 ? 0.2 : scale;
  s = s > 1.5 ? 1.5 : s;
  return {side(bw * s), side(bh * s)};
}

int pet_window_level(bool on_top, LevelMode mode, bool menu_open, bool wardrobe_open,
                     bool fullscreen_yield_active) {
  int level = LEVEL_FLOATING;
  if (mode == LevelMode::Normal)
    level = (menu_open || wardrobe_open) ? LEVEL_FLOATING : LEVEL_STATUS;
  if (!on_top || fullscreen_yield_active) level = LEVEL_NORMAL;
  return level;
}

uint64_t pet_behaviour(uint64_t current, bool yield_on_fullscreen, bool modern) {
  using namespace behaviour;
  uint64_t b = current & ~uint64_t{0x39F};
  if (!yield_on_fullscreen) {
    b |= 0x111;
    if (modern) b = (b & ~uint64_t{0x7028E}) | CAN_JOIN_ALL_APPLICATIONS;
  } else {
    b |= 0x11;
    if (modern) b &= ~uint64_t{0x7038E};
    b |= FULL_SCREEN_NONE;
  }
  return b;
}

platform::WindowConfig pet_window_config() {
  platform::WindowConfig c;
  c.label = std::string(PET_LABEL);
  c.url = "index.html";
  c.title = "Purrlin";
  c.width = DEFAULT_BASE.first;
  c.height = DEFAULT_BASE.second;
  c.visible = true;
  c.focus_on_create = false;
  c.resizable = false;
  c.decorations = false;
  c.transparent = true;
  c.shadow = false;
  c.always_on_top = true;
  c.skip_taskbar = true;
  return c;
}

std::optional<PetFrame> read_pet_frame(Windows& w) {
  auto& shell = w.shell;
  auto f = shell.window_frame(PET_LABEL);
  if (!f) return std::nullopt;
  double k = shell.scale_factor(PET_LABEL);
  if (!(k > 0)) k = 1;
  // The frame's size is in points; its place in device pixels.
  return PetFrame{{f->x, f->y, f->width * k, f->height * k}, k, shell.is_window_visible(PET_LABEL)};
}

std::optional<PetFrame> pet_frame_for_loop(Windows& w, std::chrono::milliseconds max_age,
                                           bool cache) {
  auto now = PetFrameCache::Clock::now();
  if (cache) {
    if (auto f = w.frame_cache.fresh(now, max_age)) return f;
  }
  using Read = std::optional<PetFrame>;
  auto r = platform::run_on_main_and_wait<Read>(
      w.shell, std::function<Read()>([&w] { return read_pet_frame(w); }));
  if (!r || !*r) return std::nullopt;
  w.frame_cache.store(**r, now);
  return *r;
}

void watch_pet_window(Windows& w) {
  w.shell.on_window_event(PET_LABEL, [&w](platform::WindowEvent e) {
    using E = platform::WindowEvent;
    if (e != E::Moved && e != E::Resized && e != E::ScaleChanged) return;
    if (auto f = read_pet_frame(w)) w.frame_cache.refresh(*f, PetFrameCache::Clock::now());
    // Room measured in the old screen's pixels is wrong on the new one: the bubbles ask again.
    // The hand-over stage belongs here, ended as cancelled before the drop, so the window is back
    // at its base width first.
    if (e == E::ScaleChanged && headroom_applied(w.headroom)) drop_bubble_headroom(w, w.headroom);
  });
}

void cache_pet_window(Windows& w) {
  w.pet_prepared = true;
}

bool pet_window_cached(const Windows& w) {
  return w.pet_prepared;
}

void apply_window_level(Windows& w, LevelMode mode) {
  auto& shell = w.shell;
  if (!shell.is_main_thread()) return;
  // The flag holds the last applied value; the settings are the truth the level follows.
  bool on_top = w.settings.get().alwaysOnTop;
  const std::string label(PET_LABEL);
  if (!shell.has_window(label)) return;
  int level =
      pet_window_level(on_top, mode, w.menu.open, w.wardrobe.open, w.fullscreen_yield_active);
  w.pet_level = level;
  // This desktop has two layers: above the others, or among them.
  shell.set_keep_above(label, level != LEVEL_NORMAL);
}

void reapply_pet_window_level(Windows& w) {
  platform::run_on_main(w.shell, [&w] { apply_window_level(w, LevelMode::Normal); });
}

void apply_pet_window_behaviour(Windows& w, bool always_on_top, bool yield_on_fullscreen) {
  w.pet_always_on_top = always_on_top;
  w.pet_yield_on_fullscreen = yield_on_fullscreen;
  if (!always_on_top) w.fullscreen_yield_active = false;
  uint64_t b = pet_behaviour(w.pet_behaviour, yield_on_fullscreen, true);
  w.pet_behaviour = b;
  auto& shell = w.shell;
  const std::string label(PET_LABEL);
  shell.set_all_workspaces(label, (b & behaviour::CAN_JOIN_ALL_SPACES) != 0);
  shell.set_skip_taskbar(label, true);
  if (shell.is_main_thread()) {
    // Same as the level step, with the value just given rather than the settings'.
    int level = pet_window_level(always_on_top, LevelMode::Normal, w.menu.open, w.wardrobe.open,
                                 w.fullscreen_yield_active);
    w.pet_level = level;
    shell.set_keep_above(label, level != LEVEL_NORMAL);
  }
}

void set_pet_window_flags(Windows& w, bool always_on_top, bool yield_on_fullscreen) {
  w.pet_always_on_top = always_on_top;
  w.pet_yield_on_fullscreen = yield_on_fullscreen;
  platform::run_on_main(w.shell, [&w, always_on_top, yield_on_fullscreen] {
    apply_pet_window_behaviour(w, always_on_top, yield_on_fullscreen);
  });
}

void configure_popup_window(Windows& w, std::string_view label) {
  w.shell.set_keep_above(label, true);
  w.shell.set_all_workspaces(label, true);
}

void show_popup_window(Windows& w, std::string_view label) {
  apply_window_level(w, LevelMode::PopupBeingShown);
  configure_popup_window(w, label);
  w.shell.show_window(label);
  w.shell.focus_window(label);
}

void raise_open_popups(Windows& w) {
  for (PopupState* p : w.popups()) {
    if (!p->open || !w.shell.has_window(p->label) || !w.shell.is_window_visible(p->label)) {
      continue;
    }
    p->opened_at.set(std::chrono::steady_clock::now());
    std::string label(p->label);
    platform::run_on_main(w.shell, [&w, label] { show_popup_window(w, label); });
  }
}

void set_pet_visibility(Windows& w, bool visible) {
  auto s = w.settings.get();
  auto& shell = w.shell;
  const std::string label(PET_LABEL);
  if (shell.has_window(label)) {
    if (visible) {
      platform::run_on_main(shell, [&shell, label] { shell.show_window(label); });
      w.pet_visible = true;
      w.frame_cache.set_visible(true);
      using Placed = std::optional<PlacementResult>;
      auto placed = platform::run_on_main_and_wait<Placed>(
          shell, std::function<Placed()>([&w] { return place_pet_on_show(w, true); }));
      if (placed && *placed) store_placement(w, **placed);
      set_pet_window_flags(w, s.alwaysOnTop, s.yieldOnFullscreen);
      raise_open_popups(w);
    } else {
      platform::run_on_main(shell, [&shell, label] { shell.hide_window(label); });
      w.pet_visible = false;
      w.frame_cache.set_visible(false);
    }
  }
  shell.emit("", events::PET_VISIBILITY, visible ? "true" : "false");
}

void set_pet_keyboard_on_click(Windows& w, bool on) {
  w.shell.set_focusable(PET_LABEL, on);
}

bool overlay_hides_pet(Windows& w) {
  auto [obs, live] = w.settings.read([](const settings::AppSettings& s) {
    return std::pair{s.obsEnabled && s.obsHidePet, s.liveCaptureEnabled && s.liveHidePet};
  });
  return (obs && w.overlay_listening.load()) || (live && w.live_window_shown.load());
}

void apply_always_on_top(Windows& w, bool always_on_top, bool yield_on_fullscreen) {
  if (!w.shell.has_window(PET_LABEL)) return;
  set_pet_window_flags(w, always_on_top, yield_on_fullscreen);
  if (always_on_top) raise_open_popups(w);
}

std::optional<PlacementResult> apply_pet_scale(Windows& w, std::string_view layout, double scale) {
  auto [width, height] = size_for_scale(layout, scale);
  std::string edge = w.peek_edge.get();
  // After a time-out the late resize may still happen; its origin is then not stored.
  auto r = platform::run_on_main_and_wait<std::optional<PlacementResult>>(
      w.shell, std::function<std::optional<PlacementResult>()>([&w, edge, width, height] {
        return resize_pet_window(w, edge, width, height);
      }));
  if (!r || !*r) {
    reset_bubble_headroom(w, w.headroom);
    return std::nullopt;
  }
  return *r;
}

}  // namespace purrlin::window
