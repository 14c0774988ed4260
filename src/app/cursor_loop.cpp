#include "app/cursor_loop.h"

#include <cmath>
#include <thread>

#include "core/event_names.h"
#include "input/flags.h"
#include "input/page_dispatch.h"
#include "platform/main_thread.h"
#include "window/pet_window.h"

namespace purrlin::app {

namespace {

constexpr double NEAR_MARGIN = 0.15;
constexpr double MOVE_PX = 2;
constexpr auto INSIDE_EVERY = std::chrono::milliseconds(30);
constexpr auto OUTSIDE_EVERY = std::chrono::milliseconds(45);

bool sprite_character(std::string_view breed, std::string_view render_mode) {
  return breed == "fintoro" || (render_mode == "2d" && breed == "rivad");
}

}  // namespace

CursorStep look_at_cursor(const CursorView& v) {
  double k = v.scale > 0 ? v.scale : 1;
  double bx = v.frame.x + v.inset_left * k, by = v.frame.y + v.inset_top * k;
  double bw = std::max(v.frame.width - (v.inset_left + v.inset_right) * k, 1.0);
  double bh = std::max(v.frame.height - v.inset_top * k, 1.0);
  window::RelPoint rel{(v.cursor.x - bx) / bw, (v.cursor.y - by) / bh};
  CursorStep out;
  out.near_window = rel.x >= -NEAR_MARGIN && rel.x <= 1 + NEAR_MARGIN && rel.y >= -NEAR_MARGIN;
  if (sprite_character(v.breed, v.render_mode)) {
    auto [base_w, base_h] = window::base_size_for_layout(v.layout);
    rel = window::sprite_relative(rel, base_w, base_h, v.setting_scale, bw / k, bh / k);
  }
  auto& info = out.info;
  info.relX = rel.x;
  info.relY = rel.y;
  info.insideWindow = rel.x >= 0 && rel.x <= 1 && rel.y >= 0 && rel.y <= 1;
  info.altOverride = v.alt;
  info.overCat = info.insideWindow && window::cat_hit_test(v.layout, v.edge, rel.x, rel.y).over_cat;
  bool picker = v.picker.has_value();
  info.hoverFade = window::hover_fade(window::hover_fade_mode(v.hover_mode), info.overCat, picker,
                                      v.alt, v.ctrl, v.locked);
  window::MouseInputs mi;
  mi.over_cat = info.overCat;
  mi.over_picker = picker && info.insideWindow && window::tail_picker_hit(*v.picker, rel.x, rel.y);
  mi.in_banner =
      v.banner_height && info.insideWindow && rel.y <= window::banner_band(*v.banner_height, bh);
  mi.native_drag = v.native_drag;
  mi.alt_override = v.alt && info.insideWindow;
  mi.hover_fade = info.hoverFade;
  mi.whole_window = v.whole_window && info.insideWindow;
  out.ignores_mouse = window::ignores_mouse(mi);
  return out;
}

bool report_due(const ReportMemory& m, const window::WindowCursorInfo& now, platform::Point cursor,
                std::chrono::steady_clock::time_point t) {
  if (!m.last) return true;
  const auto& l = *m.last;
  if (l.insideWindow != now.insideWindow || l.overCat != now.overCat ||
      l.altOverride != now.altOverride || l.hoverFade != now.hoverFade)
    return true;
  auto every = now.insideWindow ? INSIDE_EVERY : OUTSIDE_EVERY;
  bool moved = std::fabs(cursor.x - m.last_cursor.x) >= MOVE_PX ||
               std::fabs(cursor.y - m.last_cursor.y) >= MOVE_PX;
  return moved && t - m.at >= every;
}

namespace {

struct PetFrame {
  platform::Rect frame;
  double scale = 1;
  bool visible = false;
};

std::optional<PetFrame> pet_frame_now(platform::Shell& shell) {
  auto r = platform::run_on_main_and_wait<std::optional<PetFrame>>(
      shell, std::function<std::optional<PetFrame>()>([&shell]() -> std::optional<PetFrame> {
        auto f = shell.window_frame(window::PET_LABEL);
        if (!f) return std::nullopt;
        double k = shell.scale_factor(window::PET_LABEL);
        // The frame's size is in points; its place in device pixels.
        return PetFrame{{f->x, f->y, f->width * k, f->height * k},
                        k,
                        shell.is_window_visible(window::PET_LABEL)};
      }));
  return r ? *r : std::nullopt;
}

}  // namespace

void run_cursor_loop(App& app) {
  auto& shell = app.shell();
  auto& state = app.state;
  auto& w = app.windows;
  std::optional<bool> applied;
  ReportMemory memory;
  while (!state.quit_requested.load()) {
    window::PeriodInputs period;
    period.displays_asleep = input::flags().display_asleep.load();
    auto frame = period.displays_asleep ? std::nullopt : pet_frame_now(shell);
    auto cursor = frame && frame->visible ? app.desktop().cursor() : std::nullopt;
    if (!frame || !frame->visible || !cursor) {
      period.no_frame = true;
      std::this_thread::sleep_for(window::loop_period(period));
      continue;
    }
    auto s = state.settings.get();
    CursorView v;
    v.frame = frame->frame;
    v.scale = frame->scale;
    v.cursor = {cursor->x * frame->scale, cursor->y * frame->scale};
    {
      std::lock_guard lock(app.headroom.m);
      v.inset_top = app.headroom.last.top;
      v.inset_left = app.headroom.last.left;
      v.inset_right = app.headroom.last.right;
    }
    v.layout = s.keyboardLayout;
    v.edge = w.peek_edge.get();
    v.breed = s.catBreed;
    v.render_mode = s.renderMode;
    v.hover_mode = s.hoverFadeMode;
    v.setting_scale = s.scale;
    v.locked = s.clickThroughLocked;
    v.alt = input::flags().alt_down.load();
    v.ctrl = input::flags().ctrl_down.load();
    v.native_drag = state.dragging.load();
    // The page's own menu, treat feeding and fishing take clicks anywhere in the window.
    v.whole_window = (w.menu_open.load() && !w.menu_window_shown.load()) ||
                     state.treat_active.load() || state.fishing_active.load();
    if (auto b = state.tail_picker_bounds.get())
      v.picker = window::tail_picker_areas(json::write_compact(*b));
    if (state.update_banner_open.load()) v.banner_height = state.update_banner_height.load();

    auto step = look_at_cursor(v);
    if (applied != step.ignores_mouse) {
      shell.set_click_through(window::PET_LABEL, step.ignores_mouse);
      applied = step.ignores_mouse;
    }
    auto now = std::chrono::steady_clock::now();
    if (report_due(memory, step.info, v.cursor, now)) {
      std::string json = window::cursor_info_json(step.info);
      if (shell.has_window(window::PET_LABEL))
        shell.eval(window::PET_LABEL, input::page_dispatch_script("__niloDispatchCursor", json));
      else
        shell.emit(window::PET_LABEL, events::CURSOR, json);
      memory = {step.info, v.cursor, now};
    }
    period.near_window = step.near_window;
    period.busy =
        v.native_drag || w.menu_open || w.wardrobe_open || v.picker || v.alt || step.info.hoverFade;
    period.heavy_app = input::flags().game_active.load() || input::flags().gpu_economy.load();
    if (auto idle = app.desktop().idle_ms()) period.idle = std::chrono::milliseconds(*idle);
    std::this_thread::sleep_for(window::loop_period(period));
  }
}

}  // namespace purrlin::app
