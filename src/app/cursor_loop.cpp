#include "app/cursor_loop.h"

#include <unistd.h>

#include <cmath>
#include <system_error>
#include <thread>

#include "app/native_drag.h"
#include "core/clock.h"
#include "core/event_names.h"
#include "core/json.h"
#include "core/tasks.h"
#include "input/flags.h"
#include "input/page_dispatch.h"
#include "window/handover_stage.h"
#include "window/pet_window.h"

namespace purrlin::app {

namespace {

constexpr double NEAR_MARGIN = 0.15;
constexpr double MOVE_PX = 2;
constexpr auto INSIDE_EVERY = std::chrono::milliseconds(30);
constexpr auto OUTSIDE_EVERY = std::chrono::milliseconds(45);
constexpr auto OUTSIDE_EVERY_HEAVY = std::chrono::milliseconds(90);
// A cached frame older than this is read again, in case the desktop moved the window unseen.
constexpr auto FRAME_CACHE_AGE = std::chrono::milliseconds(1000);
constexpr auto YIELD_EVERY = std::chrono::milliseconds(450);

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
                std::chrono::steady_clock::time_point t, bool heavy_app) {
  if (!m.last) return true;
  const auto& l = *m.last;
  if (l.insideWindow != now.insideWindow || l.overCat != now.overCat ||
      l.altOverride != now.altOverride || l.hoverFade != now.hoverFade)
    return true;
  auto every = now.insideWindow ? INSIDE_EVERY : heavy_app ? OUTSIDE_EVERY_HEAVY : OUTSIDE_EVERY;
  bool moved = std::fabs(cursor.x - m.last_cursor.x) >= MOVE_PX ||
               std::fabs(cursor.y - m.last_cursor.y) >= MOVE_PX;
  return moved && t - m.at >= every;
}

void check_fullscreen_yield(App& app, bool always_on_top, bool yield_on_fullscreen) {
  auto& w = app.windows;
  bool yield = false;
  if (always_on_top) {
    if (auto front = app.desktop().frontmost_app()) {
      window::YieldInputs in;
      in.bundle = front->id;
      in.name = front->name;
      in.ours = front->pid == int32_t(::getpid());
      in.game = app.state.input_flags.foreground.game_active.load();
      in.fullscreen = front->fullscreen;
      if (front->frame)
        in.frame = {front->frame->x, front->frame->y, front->frame->width, front->frame->height};
      for (auto& sc : app.desktop().screens())
        in.screens.push_back({sc.frame.x, sc.frame.y, sc.frame.width, sc.frame.height});
      in.yield_on_fullscreen = yield_on_fullscreen;
      yield = window::fullscreen_yield(in);
    }
  }
  if (w.fullscreen_yield_active.exchange(yield) != yield) window::reapply_pet_window_level(w);
}

namespace {

// A press the loop saw on the cat while the window let clicks through: a tap goes to the pages,
// a move starts the drag from where the button went down.
void act_on_press(App& app, const window::PressTracker::Step& press,
                  const window::PetFrame& frame) {
  using O = window::PressTracker::Outcome;
  if (press.outcome == O::Tap) {
    double k = frame.scale > 0 ? frame.scale : 1;
    json::Ordered o;
    o["clientX"] = (press.x * k - frame.frame.x) / k;
    o["clientY"] = (press.y * k - frame.frame.y) / k;
    app.shell().emit("", events::NATIVE_TAP, json::write_compact(o));
  } else if (press.outcome == O::Drag) {
    platform::Point at{press.x, press.y};
    try {
      std::thread([&app, at] {
        set_thread_name("native-drag");
        run_native_drag(app, at);
      }).detach();
    } catch (const std::system_error&) {
      // No thread, no drag: the press is simply forgotten.
    }
  }
}

}  // namespace

void run_cursor_loop(App& app) {
  auto& shell = app.shell();
  auto& state = app.state;
  auto& w = app.windows;
  std::optional<bool> applied;
  ReportMemory memory;
  window::PressTracker press;
  auto next_yield_check = std::chrono::steady_clock::now();
  while (!state.quit_requested.load()) {
    window::PeriodInputs period;
    period.displays_asleep = app.state.input_flags.guards.display_asleep.load();
    // The cache follows the window's own events; a drag moves it faster than they come.
    auto frame = period.displays_asleep
                     ? std::nullopt
                     : window::pet_frame_for_loop(w, FRAME_CACHE_AGE, !state.dragging.load());
    auto cursor = frame && frame->visible ? app.desktop().cursor() : std::nullopt;
    if (!frame || !frame->visible || !cursor) {
      period.no_frame = true;
      std::this_thread::sleep_for(window::loop_period(period));
      continue;
    }
    auto s = state.settings.get();
    CursorView v;
    v.frame = frame->frame;
    // A stage widens the window for the film; the cat keeps its own area.
    v.frame.width = window::stage_base_width(app.stage, frame->scale, v.frame.width);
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
    v.alt = app.state.input_flags.consumer.alt_down.load();
    v.ctrl = app.state.input_flags.consumer.ctrl_down.load();
    v.native_drag = state.dragging.load();
    // The page's own menu, treat feeding and fishing take clicks anywhere in the window.
    v.whole_window = (w.menu.open.load() && !w.menu.window_shown.load()) ||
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
    if (!s.alwaysOnTop) {
      if (w.fullscreen_yield_active.exchange(false)) window::reapply_pet_window_level(w);
    } else if (now >= next_yield_check) {
      next_yield_check = now + YIELD_EVERY;
      check_fullscreen_yield(app, true, s.yieldOnFullscreen);
    }

    // The button is looked at only near the cat: a press elsewhere is none of the pet's business.
    if ((step.ignores_mouse && step.info.insideWindow) || press.tracking()) {
      auto buttons = app.platform.input ? app.platform.input->buttons_down() : std::nullopt;
      bool left = buttons && (*buttons & 1u);
      // Asked only for a new press on the cat: the window seen there must be ours. A desktop that
      // cannot tell leaves it to the pet's level.
      bool may_start =
          step.ignores_mouse && step.info.overCat && press.new_press(left) &&
          app.desktop().own_window_at(*cursor).value_or(w.pet_level.load() != window::LEVEL_NORMAL);
      auto p = press.step(left, step.info.overCat, may_start, cursor->x, cursor->y, now,
                          w.native_drag_active.load());
      act_on_press(app, p, *frame);
    } else {
      press.unseen();
    }
    period.tracking_press = press.tracking();

    period.heavy_app = app.state.input_flags.foreground.game_or_gpu();
    if (report_due(memory, step.info, v.cursor, now, period.heavy_app)) {
      std::string json = window::cursor_info_json(step.info);
      if (shell.has_window(window::PET_LABEL))
        shell.eval(window::PET_LABEL, input::page_dispatch_script("__niloDispatchCursor", json));
      else
        shell.emit(window::PET_LABEL, events::CURSOR, json);
      memory = {step.info, v.cursor, now};
    }
    period.near_window = step.near_window;
    period.busy =
        v.native_drag || w.menu.open || w.wardrobe.open || v.picker || v.alt || step.info.hoverFade;
    if (auto idle = app.desktop().idle_ms()) {
      period.idle = std::chrono::milliseconds(*idle);
    } else {
      // The desktop does not tell: the keys, buttons and moves our own input source saw.
      auto& f = app.state.input_flags;
      period.idle = window::input_idle(
          clock::clock_ms(), {f.consumer.last_input_ms.load(), f.source.last_mouse_ms.load(),
                              f.source.last_pen_ms.load()});
    }
    std::this_thread::sleep_for(window::loop_period(period));
  }
}

}  // namespace purrlin::app
