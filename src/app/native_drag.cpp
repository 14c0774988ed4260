#include "app/native_drag.h"

#include <cmath>
#include <thread>

#include "core/event_names.h"
#include "input/flags.h"
#include "platform/main_thread.h"
#include "window/bubble_headroom.h"
#include "window/drag.h"
#include "window/handover_stage.h"
#include "window/menu_window.h"
#include "window/pet_placement.h"
#include "window/pet_window.h"

namespace purrlin::app {

namespace {

constexpr auto POLL = std::chrono::milliseconds(8);
constexpr int MAX_MISSES = 8;
constexpr uint32_t LEFT = 1, MIDDLE = 4;

std::string quoted(const std::string& edge) {
  return "\"" + edge + "\"";
}

void announce(App& app, std::string_view event, const std::string& edge) {
  app.shell().emit("", event, quoted(edge));
}

struct Snapshot {
  std::vector<window::ScreenFrames> screens;
  window::Rect window;
  window::Flip flip;
};

std::optional<Snapshot> snapshot(App& app) {
  auto r = platform::run_on_main_and_wait<std::optional<Snapshot>>(
      app.shell(), std::function<std::optional<Snapshot>()>([&app]() -> std::optional<Snapshot> {
        auto f = window::pet_frame(app.windows);
        auto screens = app.desktop().screens();
        if (!f || screens.empty()) return std::nullopt;
        return Snapshot{window::screen_frames(screens), *f, window::flip_of(screens)};
      }));
  return r ? *r : std::nullopt;
}

std::optional<uint32_t> buttons(App& app) {
  return app.platform.input ? app.platform.input->buttons_down() : std::nullopt;
}

}  // namespace

bool run_native_drag(App& app, std::optional<platform::Point> press) {
  auto& w = app.windows;
  auto b = buttons(app).value_or(0);
  if (!press && !(b & (LEFT | MIDDLE))) return true;
  bool expected = false;
  if (!w.native_drag_active.compare_exchange_strong(expected, true)) {
    if (press) return false;
    while (w.native_drag_active.load()) std::this_thread::sleep_for(POLL);
    return true;
  }
  w.native_drag_settled = false;
  b = buttons(app).value_or(0);
  if (!press && !(b & (LEFT | MIDDLE))) {
    w.native_drag_active = false;
    return true;
  }
  uint32_t polled = (!press && !(b & LEFT) && (b & MIDDLE)) ? MIDDLE : LEFT;
  // The window goes back to the cat's own frame while it is carried; the page forgets its room.
  window::abort_handover_stage(w, app.stage);
  window::drop_bubble_headroom(w, app.headroom);
  app.state.dragging = true;
  auto undo = [&] {
    app.state.dragging = false;
    w.native_drag_active = false;
    return false;
  };
  auto start = press ? press : app.desktop().cursor();
  auto geo = snapshot(app);
  if (!start || !geo || geo->window.width <= 0 || geo->window.height <= 0) return undo();
  if (press) app.shell().emit("", events::NATIVE_DRAG, "true");

  std::string origin = w.peek_edge.get();
  if (origin != "left" && origin != "right") origin = "none";
  w.peek_edge.set("none");
  if (origin != "none") announce(app, events::PEEK_EDGE, "none");
  w.peek_preview.set("none");

  auto limits = window::drag_limits(geo->screens, geo->window);
  auto fallback = window::drag_fallback_area(limits, geo->window);
  auto thresholds = window::edge_thresholds(geo->window.width);
  window::PeekPreview preview(origin);
  window::Point last{geo->window.x, geo->window.y};
  int misses = 0;
  while (true) {
    auto held = buttons(app);
    if (!held || !(*held & polled) || app.state.input_flags.guards.pause_guard.load()) break;
    auto c = app.desktop().cursor();
    if (!c) {
      if (misses > MAX_MISSES) break;
      ++misses;
      std::this_thread::sleep_for(POLL);
      continue;
    }
    misses = 0;
    // The pointer goes down the screen; the flipped origin goes up.
    double x = std::clamp(geo->window.x + (c->x - start->x), limits.minX, limits.maxX);
    double y = std::clamp(geo->window.y - (c->y - start->y), limits.minY, limits.maxY);
    if (std::isfinite(x) && std::isfinite(y) &&
        (std::fabs(x - last.x) >= 0.5 || std::fabs(y - last.y) >= 0.5)) {
      window::set_pet_origin(w, x, y);
      last = {x, y};
    }
    window::Point flipped{c->x - geo->flip.left, geo->flip.bottom - c->y};
    auto candidate = window::candidate_edge(geo->screens, fallback, flipped, last.x, thresholds,
                                            app.state.fishing_active.load());
    if (auto shown = preview.step(candidate, std::chrono::steady_clock::now())) {
      w.peek_preview.set(*shown);
      announce(app, events::PEEK_PREVIEW, *shown);
    }
    std::this_thread::sleep_for(POLL);
  }
  if (press) {
    settle_peek_edge(app);
    w.native_drag_settled = true;
    app.shell().emit("", events::NATIVE_DRAG, "false");
  }
  app.state.dragging = false;
  w.native_drag_active = false;
  app.shell().post([&w] { window::save_pet_position(w); });
  return true;
}

std::string settle_peek_edge(App& app) {
  auto& w = app.windows;
  std::string candidate = w.peek_preview.get();
  w.peek_preview.set("none");
  announce(app, events::PEEK_PREVIEW, "none");
  // A bubble never grows the window of a peeking pet.
  auto drop_room = [&] {
    if (window::headroom_applied(app.headroom)) window::drop_bubble_headroom(w, app.headroom);
  };
  if (app.state.fishing_active.load()) candidate = "none";
  bool peeks = candidate == "left" || candidate == "right";
  if (peeks) {
    drop_room();
    if (auto geo = snapshot(app)) {
      if (auto o = window::peek_origin(geo->screens, geo->window, candidate))
        window::set_pet_origin(w, o->x, o->y);
    }
  } else {
    candidate = "none";
  }
  w.peek_edge.set(candidate);
  announce(app, events::PEEK_EDGE, candidate);
  if (peeks)
    drop_room();
  else
    window::sync_bubble_headroom(w, app.headroom, !window::stage_active(app.stage));
  return candidate;
}

std::string resolve_peek_edge_after_drag(App& app) {
  if (app.windows.native_drag_settled.exchange(false)) return app.windows.peek_edge.get();
  return settle_peek_edge(app);
}

void set_peek_edge(App& app, const std::string& edge) {
  std::string e = edge == "left" || edge == "right" ? edge : "none";
  window::abort_handover_stage(app.windows, app.stage);
  app.windows.peek_preview.set("none");
  app.windows.peek_edge.set(e);
  announce(app, events::PEEK_PREVIEW, "none");
  announce(app, events::PEEK_EDGE, e);
}

void apply_dragging_flag(App& app, bool dragging) {
  if (dragging) window::abort_handover_stage(app.windows, app.stage);
  if (dragging && app.windows.wardrobe.open) window::hide_wardrobe_window(app.windows);
  if (dragging || !app.windows.native_drag_active.load()) app.state.dragging = dragging;
}

void register_drag_commands(App& app, Dispatcher& d) {
  d.set_body("start_pet_drag", [&app](const Args&) {
    if (app.windows.wardrobe.open) window::hide_wardrobe_window(app.windows);
    return Outcome(JsonReply{run_native_drag(app, std::nullopt) ? "true" : "false"});
  });
  d.set_body("set_dragging", [&app](const Args& a) {
    apply_dragging_flag(app, a.boolean("dragging"));
    return reply_null();
  });
  d.set_body("set_peek_edge", [&app](const Args& a) {
    set_peek_edge(app, a.text("edge"));
    return reply_null();
  });
  d.set_body("sync_peek_edge_after_drag",
             [&app](const Args&) { return reply_text(resolve_peek_edge_after_drag(app)); });
  d.set_body("wait_linux_drag_end", [](const Args&) { return Outcome(JsonReply{"true"}); });
}

}  // namespace purrlin::app
