#include "window/menu_window.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "core/event_names.h"
#include "core/json.h"
#include "core/log.h"
#include "platform/main_thread.h"
#include "window/bubble_headroom.h"
#include "window/handover_stage.h"
#include "window/pet_window.h"
#include "window/placement.h"

namespace purrlin::window {

namespace {

constexpr double MARGIN = 10;
constexpr double BOTTOM_KEEP = 46;
constexpr double HEIGHT_TRIM = 24;
constexpr int64_t MIN_AVAIL = 320;
constexpr double MIN_CAT_SPAN = 120;
constexpr double FISHING_SHARE = 0.64;
constexpr double FALLBACK_W = 1920, FALLBACK_H = 1030;
constexpr double TRAY_HALF_WIDTH = 149, TRAY_GAP = 6, MENU_BAR = 28;
constexpr double TRAY_MIN_HEIGHT = 240;

int64_t r64(double v) {
  return round_i32(v);
}

int64_t clamp64(int64_t v, int64_t lo, int64_t hi) {
  return std::min(std::max(v, lo), hi);
}

}  // namespace

std::optional<VisualBounds> visual_bounds_from_json(const std::string& text) {
  auto v = json::parse_value(text).value_or(nullptr);
  if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number())
    return VisualBounds{v[0].get<double>(), v[1].get<double>()};
  if (v.is_object() && v.contains("left") && v.contains("right") && v["left"].is_number() &&
      v["right"].is_number())
    return VisualBounds{v["left"].get<double>(), v["right"].get<double>()};
  return std::nullopt;
}

PopupGeometry popup_geometry(const PopupInputs& in) {
  const double m = in.scale;
  int64_t X = r64(in.pet.x + in.inset_left), Y = r64(in.pet.y + in.inset_top);
  int64_t Wp = std::max<int64_t>(r64(in.pet.width - in.inset_left - in.inset_right), 1);
  int64_t Hp = std::max<int64_t>(r64(in.pet.height - in.inset_top), 1);
  if (in.base_width) Wp = std::max<int64_t>(r64(*in.base_width), 1);

  int64_t wx = 0, wy = 0, ww = r64(FALLBACK_W * m), wh = r64(FALLBACK_H * m);
  int64_t avail = wh;
  if (in.work_area) {
    wx = r64(in.work_area->x);
    wy = r64(in.work_area->y);
    ww = r64(in.work_area->width);
    wh = r64(in.work_area->height);
    avail = std::max(wh - r64(BOTTOM_KEEP * m), MIN_AVAIL);
  }

  int64_t c = X, d = Wp;
  const auto& b = in.bounds;
  if (b && std::isfinite(b->left) && std::isfinite(b->right) && b->right > b->left + 20) {
    int64_t D = r64(MIN_CAT_SPAN * m);
    int64_t l = clamp64(r64(b->left * m), 0, std::max<int64_t>(Wp - D, 0));
    // A pet narrower than the span still gets the whole span.
    int64_t r = clamp64(r64(b->right * m), l + D, std::max(Wp, l + D));
    c = X + l;
    d = std::max(r - l, D);
  } else if (in.fishing) {
    int64_t span = r64(std::max(double(r64(FISHING_SHARE * double(Wp))), MIN_CAT_SPAN * m));
    d = std::min(span, Wp);
  }

  double hl =
      std::clamp(double(avail) / std::max(m, 0.5) - HEIGHT_TRIM, MENU_MIN_HEIGHT, MENU_MAX_HEIGHT);
  int64_t H = r64(MENU_WIDTH * m), J = r64(hl * m), E = r64(MARGIN * m);
  int64_t F = wx + E, L = std::max(F, wx + ww - H - E);
  int64_t K = wy + E, V = std::max(K, wy + avail - J - E);

  int64_t x = 0, y = 0;
  int64_t bottoms = clamp64(Y + Hp - J, K, V);
  if (c - F - E >= H) {
    x = clamp64(c - H - E, F, L);
    y = bottoms;
  } else if ((wx + ww) - (c + d) - 2 * E >= H) {
    x = clamp64(c + d + E, F, L);
    y = bottoms;
  } else if (Y - E - K >= J) {
    x = clamp64(c + (d - H) / 2, F, L);
    y = clamp64(Y - J - E, K, V);
  } else {
    x = (c - F - E) < ((wx + ww) - (c + d) - E) ? L : F;
    y = bottoms;
  }
  return {double(MENU_WIDTH),
          hl,
          round_i32(double(x)),
          round_i32(double(y)),
          round_i32(double(std::max<int64_t>(H, 1))),
          round_i32(double(std::max<int64_t>(J, 1)))};
}

std::optional<PopupInputs> popup_inputs(Windows& w, std::optional<VisualBounds> bounds,
                                        bool fishing) {
  auto pet = w.shell.window_frame(PET_LABEL);
  if (!pet) return std::nullopt;
  PopupInputs in;
  in.scale = w.shell.scale_factor(PET_LABEL);
  if (!(in.scale > 0)) in.scale = 1;
  // The frame's size is logical; the popup works in device pixels.
  in.pet = {pet->x, pet->y, pet->width * in.scale, pet->height * in.scale};
  // The menu sits beside the cat, not beside the room its bubbles take.
  auto px = headroom_px(w.headroom, round_i32(in.pet.width), round_i32(in.pet.height));
  in.inset_top = px.top;
  in.inset_left = px.left;
  in.inset_right = px.right;
  // A widened stage is room for the film, not cat: the popup keeps to the cat's area.
  if (double base = stage_base_width(w.stage, in.scale, 0); base > 0) in.base_width = base;
  in.bounds = bounds;
  in.fishing = fishing;
  auto screens = w.desktop.screens();
  double cx = (in.pet.x + in.pet.width / 2) / in.scale,
         cy = (in.pet.y + in.pet.height / 2) / in.scale;
  const platform::Screen* at = nullptr;
  for (auto& s : screens) {
    const auto& f = s.frame;
    if (cx >= f.x && cx < f.x + f.width && cy >= f.y && cy < f.y + f.height) {
      at = &s;
      break;
    }
  }
  if (!at && !screens.empty()) at = &screens.front();
  if (at) {
    double k = at->scale > 0 ? at->scale : 1;
    in.work_area =
        Rect{at->visible.x * k, at->visible.y * k, at->visible.width * k, at->visible.height * k};
  }
  return in;
}

Rect tray_popup_frame(const Rect& f, const Rect& v, double ax, double ay) {
  double top = std::min({ay, v.y + v.height, f.y + f.height - MENU_BAR});
  double t = top - TRAY_GAP;
  double height = std::min(std::clamp(t - (v.y + MARGIN), MENU_MIN_HEIGHT, MENU_MAX_HEIGHT),
                           std::max(top - v.y - MARGIN, TRAY_MIN_HEIGHT));
  double x = std::clamp(ax - TRAY_HALF_WIDTH, v.x + MARGIN,
                        std::max(v.x + MARGIN, v.x + v.width - MENU_WIDTH - MARGIN));
  double y = std::clamp(t - height, v.y + MARGIN, std::max(v.y + MARGIN, top - height));
  return {x, y, double(MENU_WIDTH), height};
}

platform::WindowConfig menu_window_config(double height) {
  platform::WindowConfig c;
  c.label = std::string(MENU_LABEL);
  c.url = "menu.html";
  c.title = "Purrlin Menu";
  c.width = MENU_WIDTH;
  c.height = height;
  c.visible = false;
  c.resizable = false;
  c.decorations = false;
  c.transparent = true;
  c.shadow = false;
  c.always_on_top = true;
  c.skip_taskbar = true;
  return c;
}

namespace {

bool within_grace(const PopupState& p) {
  return std::chrono::steady_clock::now() - p.opened_at.get() < MENU_BLUR_GRACE;
}

// Focus moves: a popup that loses it closes (`on_blur`, on the main thread) unless it is kept
// open or has just opened; the window's close button runs `on_close`.
void on_popup_event(Windows& w, PopupState& p, platform::WindowEvent e, void (*on_blur)(Windows&),
                    void (*on_close)(Windows&)) {
  switch (e) {
    case platform::WindowEvent::Focused:
      p.focused = true;
      w.wardrobe.keep_open = false;
      return;
    case platform::WindowEvent::Unfocused:
      p.focused = false;
      if (w.wardrobe.keep_open || within_grace(p)) return;
      w.shell.post([&w, on_blur] { on_blur(w); });
      return;
    case platform::WindowEvent::CloseRequested:
      w.shell.post([&w, on_close] { on_close(w); });
      return;
    default:
      return;
  }
}

// Closing the menu's window leaves the wardrobe's keep-open as it was.
void close_menu_keeping(Windows& w) {
  bool keep = w.wardrobe.keep_open;
  hide_menu_window(w);
  w.wardrobe.keep_open = keep;
}

// Places the popup (under the tray anchor when there is one) and shows it (main thread).
void place_popup_on_main(Windows& w, PopupState& p,
                         std::optional<std::pair<int32_t, int32_t>> anchor) {
  configure_popup_window(w, p.label);
  if (anchor) {
    auto screens = w.desktop.screens();
    auto frames = screen_frames(screens);
    if (auto s = screen_at_point(frames, anchor->first, anchor->second)) {
      Rect r = tray_popup_frame(s->frame, s->visibleFrame, anchor->first, anchor->second);
      Rect tl = from_flipped(r, flip_of(screens));
      double k = w.shell.scale_factor(p.label);
      w.shell.set_window_size(p.label, {r.width, r.height});
      w.shell.set_window_position(p.label,
                                  {double(round_i32(tl.x * k)), double(round_i32(tl.y * k))});
    }
  }
  show_popup_window(w, p.label);
  p.opened_at.set(std::chrono::steady_clock::now());
}

// Builds the popup's window unless it exists. False when another thread is building it; the
// shell's text when it cannot be built.
std::expected<bool, std::string> build_popup_window(
    Windows& w, PopupState& p, const platform::WindowConfig& config, std::string_view failure,
    std::function<void(platform::WindowEvent)> on_event) {
  auto& shell = w.shell;
  const std::string label(p.label);
  if (shell.has_window(label)) return true;
  bool expected = false;
  if (!p.window_creating.compare_exchange_strong(expected, true)) return false;
  if (!shell.has_window(label)) {
    auto r = shell.create_window(config);
    if (!r) {
      p.window_creating = false;
      log_line(std::string(failure) + r.error());
      return std::unexpected(r.error());
    }
    shell.on_window_event(label, std::move(on_event));
  }
  p.window_creating = false;
  return true;
}

// Marks the built popup open, moves it to `geo` and shows it on the main thread.
void present_popup(Windows& w, PopupState& p, const std::optional<PopupGeometry>& geo,
                   std::optional<std::pair<int32_t, int32_t>> anchor, std::string_view event) {
  p.opened_at.set(std::chrono::steady_clock::now());
  p.open = true;
  p.window_shown = true;
  if (geo) {
    w.shell.set_window_size(p.label, {geo->width, geo->height});
    w.shell.set_window_position(p.label, {double(geo->x), double(geo->y)});
  }
  platform::run_on_main(w.shell, [&w, &p, anchor] { place_popup_on_main(w, p, anchor); });
  w.shell.emit("", event, "null");
}

bool release_if_due(Windows& w, PopupState& p, uint64_t g) {
  auto due = [&p, g] { return !p.open && !p.window_creating && p.generation == g; };
  if (!due()) return false;
  auto done = platform::run_on_main_and_wait<bool>(w.shell, std::function<bool()>([&w, &p, due] {
                                                     if (!due() || !w.shell.has_window(p.label))
                                                       return false;
                                                     w.shell.destroy_window(p.label);
                                                     return true;
                                                   }),
                                                   POPUP_RELEASE_DELAY);
  return done.value_or(false);
}

// A hidden popup gives its web view back after a while unless it is opened again meanwhile; the
// menu's release is followed by a memory trim.
void spawn_release_timer(Windows& w, PopupState& p, bool trim) {
  uint64_t g = ++p.generation;
  auto gate = w.timers;
  try {
    std::thread([&w, &p, gate, trim, g] {
      bool released = false;
      gate->after(POPUP_RELEASE_DELAY, [&] { released = release_if_due(w, p, g); });
      if (released && trim) gate->after(POPUP_TRIM_DELAY, [&w] { w.shell.trim_memory(true); });
    }).detach();
  } catch (const std::system_error&) {
    // Without the timer the hidden window simply stays.
  }
}

// After the popup's window was hidden: the pet leaves the popups' level, the web view goes later.
void mark_hidden(Windows& w, PopupState& p, bool trim) {
  p.open = false;
  p.window_shown = false;
  reapply_pet_window_level(w);
  spawn_release_timer(w, p, trim);
}

}  // namespace

bool release_menu_if_due(Windows& w, uint64_t g) {
  return release_if_due(w, w.menu, g);
}

bool release_wardrobe_if_due(Windows& w, uint64_t g) {
  return release_if_due(w, w.wardrobe, g);
}

std::expected<void, std::string> show_menu_window(Windows& w, const MenuOrigin& origin) {
  if (w.wardrobe.open || w.shell.has_window(WARDROBE_LABEL)) hide_wardrobe_window(w);
  std::optional<PopupGeometry> geo;
  if (!origin.tray || !origin.anchor) {
    auto in = popup_inputs(w, origin.bounds, origin.fishing);
    if (in) geo = popup_geometry(*in);
    if (!geo && !origin.tray) return std::unexpected(std::string("menu_geometry returned None"));
  }
  ++w.menu.generation;
  auto built = build_popup_window(
      w, w.menu, menu_window_config(geo ? geo->height : MENU_MAX_HEIGHT),
      "open_context_menu: failed to build menu window: ", [&w](platform::WindowEvent e) {
        on_popup_event(w, w.menu, e, dismiss_menu_window, close_menu_keeping);
      });
  if (!built) return std::unexpected(built.error());
  if (!*built) return {};
  w.menu.from_tray = origin.tray;
  present_popup(w, w.menu, geo, origin.tray ? origin.anchor : std::nullopt, events::MENU_OPENED);
  return {};
}

platform::WindowConfig wardrobe_window_config(double height) {
  platform::WindowConfig c = menu_window_config(height);
  c.label = std::string(WARDROBE_LABEL);
  c.url = "wardrobe.html";
  c.title = "Purrlin Wardrobe";
  return c;
}

std::expected<void, std::string> show_wardrobe_window(Windows& w,
                                                      std::optional<VisualBounds> bounds) {
  hide_menu_window(w);
  std::optional<PopupGeometry> geo;
  if (auto in = popup_inputs(w, bounds, false)) geo = popup_geometry(*in);
  if (!geo) return std::unexpected(std::string("wardrobe_geometry returned None"));
  ++w.wardrobe.generation;
  auto built = build_popup_window(
      w, w.wardrobe, wardrobe_window_config(geo->height),
      "open_wardrobe_window: failed to build wardrobe window: ", [&w](platform::WindowEvent e) {
        on_popup_event(w, w.wardrobe, e, close_wardrobe_if_unfocused, hide_wardrobe_window);
      });
  if (!built) return std::unexpected(built.error());
  if (!*built) return {};
  present_popup(w, w.wardrobe, geo, std::nullopt, events::WARDROBE_OPENED);
  return {};
}

void move_popups_with_pet(Windows& w, bool fishing) {
  auto follow = [&](const PopupState& p) {
    if (!w.shell.has_window(p.label) || !w.shell.is_window_visible(p.label)) return;
    auto in = popup_inputs(w, std::nullopt, fishing);
    if (!in) return;
    PopupGeometry geo = popup_geometry(*in);
    w.shell.set_window_size(p.label, {geo.width, geo.height});
    w.shell.set_window_position(p.label, {double(geo.x), double(geo.y)});
  };
  if (!w.menu.from_tray) follow(w.menu);
  follow(w.wardrobe);
}

void close_wardrobe_if_unfocused(Windows& w) {
  if (!w.wardrobe.open || w.wardrobe.keep_open || within_grace(w.wardrobe)) return;
  if (w.shell.has_window(WARDROBE_LABEL) && w.wardrobe.focused) return;
  hide_wardrobe_window(w);
}

void dismiss_menu_window(Windows& w) {
  if (!w.menu.open || w.wardrobe.keep_open) return;
  if (within_grace(w.menu) || w.menu.focused) return;
  w.shell.hide_window(MENU_LABEL);
  w.menu.hidden_at.set(std::chrono::steady_clock::now());
  mark_hidden(w, w.menu, true);
}

void hide_menu_window(Windows& w) {
  if (w.shell.has_window(MENU_LABEL)) w.shell.hide_window(MENU_LABEL);
  w.menu.hidden_at.set(std::chrono::steady_clock::now());
  w.wardrobe.keep_open = false;
  mark_hidden(w, w.menu, true);
}

void hide_wardrobe_window(Windows& w) {
  if (w.shell.has_window(WARDROBE_LABEL)) w.shell.hide_window(WARDROBE_LABEL);
  w.wardrobe.keep_open = false;
  mark_hidden(w, w.wardrobe, false);
}

}  // namespace purrlin::window
