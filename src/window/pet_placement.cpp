#include "window/pet_placement.h"

#include <cmath>

#include "core/event_names.h"
#include "core/json.h"
#include "platform/main_thread.h"
#include "window/bubble_headroom.h"
#include "window/pet_window.h"

namespace purrlin::window {

namespace {

constexpr double MOVE_THRESHOLD = 0.5;
constexpr double CORNER_TOLERANCE = 1;

struct Scene {
  std::vector<platform::Screen> screens;
  Flip flip;
  double k = 1;
};

Scene scene(Windows& w) {
  Scene s;
  s.screens = w.desktop.screens();
  s.flip = flip_of(s.screens);
  double k = w.shell.scale_factor(PET_LABEL);
  s.k = k > 0 ? k : 1;
  return s;
}

std::optional<Rect> frame_in(Windows& w, const Scene& s) {
  auto f = w.shell.window_frame(PET_LABEL);
  if (!f) return std::nullopt;
  return to_flipped({f->x / s.k, f->y / s.k, f->width, f->height}, s.flip);
}

// Moves and sizes the pet to a flipped frame; its physical top-left position.
PlacementResult set_frame(Windows& w, const Scene& s, const Rect& r) {
  Rect tl = from_flipped(r, s.flip);
  PlacementResult out{{r.x, r.y}, round_i32(tl.x * s.k), round_i32(tl.y * s.k)};
  auto current = w.shell.window_frame(PET_LABEL);
  if (!current || current->width != r.width || current->height != r.height)
    w.shell.set_window_size(PET_LABEL, {r.width, r.height});
  w.shell.set_window_position(PET_LABEL, {double(out.x), double(out.y)});
  w.frame_cache.invalidate();
  return out;
}

bool moved(const Rect& a, const Rect& b) {
  return std::fabs(a.x - b.x) > MOVE_THRESHOLD || std::fabs(a.y - b.y) > MOVE_THRESHOLD;
}

void bring_forward(Windows& w) {
  w.shell.show_window(PET_LABEL);
}

void edit_settings(Windows& w, const std::function<void(settings::AppSettings&)>& f) {
  (void)w.settings.apply(
      [&](settings::AppSettings& s) -> std::expected<void, std::string> {
        f(s);
        return {};
      },
      settings::Origin::App);
}

}  // namespace

std::optional<PlacementResult> current_placement(Windows& w) {
  Scene s = scene(w);
  auto f = frame_in(w, s);
  if (!f) return std::nullopt;
  Rect tl = from_flipped(*f, s.flip);
  return PlacementResult{{f->x, f->y}, round_i32(tl.x * s.k), round_i32(tl.y * s.k)};
}

std::optional<Rect> pet_frame(Windows& w) {
  return frame_in(w, scene(w));
}

bool pet_may_come_forward(Windows& w) {
  return w.pet_visible && !overlay_hides_pet(w);
}

std::optional<PlacementResult> resize_pet_window(Windows& w, std::string_view edge, int width,
                                                 int height) {
  if (!w.shell.has_window(PET_LABEL)) return std::nullopt;
  // The new size is the cat's own: the bubbles ask for their room again afterwards.
  collapse_bubble_headroom(w, w.headroom);
  bool forward = pet_may_come_forward(w);
  auto display_id = w.settings.read([](const auto& s) { return s.displayId; });
  Scene s = scene(w);
  auto frame = frame_in(w, s);
  if (!frame) {
    reset_bubble_headroom(w, w.headroom);
    return std::nullopt;
  }
  double nw = std::max(width, 1), nh = std::max(height, 1);
  Rect target;
  auto d = edge == "none" && display_id ? find_display(list_displays(s.screens), display_id)
                                        : std::nullopt;
  if (d) {
    Point p = display_corner_origin(d->visibleFrame, nw, nh);
    target = {p.x, p.y, nw, nh};
  } else {
    target = anchored_frame(*frame, edge, screen_frames(s.screens), nw, nh);
  }
  auto r = set_frame(w, s, target);
  if (forward) bring_forward(w);
  reset_bubble_headroom(w, w.headroom);
  return r;
}

std::optional<PlacementResult> place_pet_on_show(Windows& w, bool bring_to_front) {
  Scene s = scene(w);
  auto frame = frame_in(w, s);
  if (!frame) return std::nullopt;
  Rect r = clamp_to_screens(*frame, screen_frames(s.screens));
  std::optional<PlacementResult> out;
  if (moved(r, *frame)) out = set_frame(w, s, r);
  if (bring_to_front) bring_forward(w);
  return out;
}

std::optional<PlacementResult> move_to_display_corner(
    Windows& w, const std::optional<std::string>& display_id) {
  collapse_bubble_headroom(w, w.headroom);
  Scene s = scene(w);
  auto frame = frame_in(w, s);
  std::optional<PlacementResult> out;
  auto d = frame ? find_display(list_displays(s.screens), display_id) : std::nullopt;
  if (d) {
    Point p = display_corner_origin(d->visibleFrame, frame->width, frame->height);
    out = set_frame(w, s, {p.x, p.y, frame->width, frame->height});
  }
  reset_bubble_headroom(w, w.headroom);
  return out;
}

std::optional<PlacementResult> initial_pet_placement(Windows& w, const StartPlacement& p) {
  Scene s = scene(w);
  auto frame = frame_in(w, s);
  if (!frame) return std::nullopt;
  // The window may not have taken a size just asked for yet.
  double fw = p.size ? p.size->width : frame->width;
  double fh = p.size ? p.size->height : frame->height;
  auto displays = list_displays(s.screens);
  auto screens = screen_frames(s.screens);
  std::optional<PlacementResult> out;
  auto pinned = p.display_id ? find_display(displays, p.display_id) : std::nullopt;
  if (pinned) {
    Point o = display_corner_origin(pinned->visibleFrame, fw, fh);
    set_frame(w, s, {o.x, o.y, fw, fh});
  } else if (p.saved_origin) {
    Rect saved{p.saved_origin->x, p.saved_origin->y, fw, fh};
    Rect r = clamp_to_screens(saved, screens);
    auto placed = set_frame(w, s, r);
    if (moved(r, saved)) out = placed;
  } else if (p.saved_xy) {
    Rect tl{p.saved_xy->first / s.k, p.saved_xy->second / s.k, fw, fh};
    Rect r = clamp_to_screens(to_flipped(tl, s.flip), screens);
    out = set_frame(w, s, r);
  } else if (!displays.empty()) {
    Point o = display_corner_origin(displays.front().visibleFrame, fw, fh);
    set_frame(w, s, {o.x, o.y, fw, fh});
  }
  if (p.bring_to_front) bring_forward(w);
  return out;
}

void store_placement(Windows& w, const PlacementResult& r) {
  edit_settings(w, [&](settings::AppSettings& s) {
    s.x = r.x;
    s.y = r.y;
    s.macOriginX = r.origin.x;
    s.macOriginY = r.origin.y;
  });
}

void save_pet_position(Windows& w) {
  if (!w.shell.has_window(PET_LABEL)) return;
  auto frame = pet_frame(w);
  auto placed = current_placement(w);
  if (!frame || !placed) return;
  // The pet's own place: the window grows left and up for the speech bubbles.
  Insets in = headroom_insets(w.headroom, frame->width, frame->height);
  double k = scene(w).k;
  PlacementResult r = *placed;
  r.x = round_i32(r.x + in.left * k);
  r.y = round_i32(r.y + in.top * k);
  r.origin = {frame->x + in.left, frame->y};
  double base_width = std::max(frame->width - in.left - in.right, 1.0);
  auto displays = list_displays(w.desktop.screens());
  bool unpinned = false;
  edit_settings(w, [&](settings::AppSettings& st) {
    if (st.displayId) {
      auto d = find_display(displays, st.displayId);
      if (d) {
        const auto& v = d->visibleFrame;
        double expected_x = std::max(v.x, v.x + v.width - base_width - CORNER_INSET_RIGHT);
        if (std::fabs(r.origin.x - expected_x) > CORNER_TOLERANCE ||
            std::fabs(frame->y - (v.y + CORNER_INSET_BOTTOM)) > CORNER_TOLERANCE) {
          st.displayId.reset();
          unpinned = true;
        }
      }
    }
    st.x = r.x;
    st.y = r.y;
    st.macOriginX = r.origin.x;
    st.macOriginY = r.origin.y;
  });
  if (unpinned) refresh_display_menu_items(w);
}

void reset_pet_position(Windows& w) {
  w.peek_preview.set("none");
  w.peek_edge.set("none");
  w.shell.emit("", events::PEEK_PREVIEW, "\"none\"");
  w.shell.emit("", events::PEEK_EDGE, "\"none\"");
  platform::run_on_main(w.shell, [&w] {
    if (!w.shell.has_window(PET_LABEL)) return;
    auto id = w.settings.read([](const auto& s) { return s.displayId; });
    // The corner lies on its display, so showing needs no further clamping.
    auto r = move_to_display_corner(w, id);
    if (!r) return;
    if (pet_may_come_forward(w)) bring_forward(w);
    store_placement(w, *r);
  });
}

void select_display(Windows& w, const std::optional<std::string>& display_id) {
  if (!w.shell.has_window(PET_LABEL)) return;
  std::optional<PlacementResult> r;
  if (display_id) {
    r = move_to_display_corner(w, display_id);
    if (!r) return;
  } else {
    r = current_placement(w);
  }
  edit_settings(w, [&](settings::AppSettings& st) {
    st.displayId = display_id;
    if (r) {
      st.x = r->x;
      st.y = r->y;
      st.macOriginX = r->origin.x;
      st.macOriginY = r->origin.y;
    }
  });
  refresh_display_menu_items(w);
}

void apply_saved_origin_on_main(Windows& w) {
  if (!w.shell.has_window(PET_LABEL)) return;
  bool forward = pet_may_come_forward(w);
  auto id = w.settings.read([](const auto& s) { return s.displayId; });
  if (id) {
    move_to_display_corner(w, id);
  } else if (auto r = place_pet_on_show(w, forward)) {
    store_placement(w, *r);
  }
  refresh_display_menu_items(w);
}

void set_pet_origin(Windows& w, double x, double y) {
  platform::run_on_main(w.shell, [&w, x, y] {
    Scene s = scene(w);
    if (auto f = frame_in(w, s)) set_frame(w, s, {x, y, f->width, f->height});
  });
}

std::string display_selector_state(Windows& w) {
  auto displays = list_displays(w.desktop.screens());
  auto id = w.settings.read([](const auto& s) { return s.displayId; });
  json::Ordered out = json::Ordered::object();
  out["supported"] = true;
  auto sel = id ? find_display(displays, id) : std::nullopt;
  out["selectedId"] = sel ? json::Ordered(sel->id) : json::Ordered(nullptr);
  json::Ordered list = json::Ordered::array();
  int index = 1;
  for (auto& d : displays) {
    json::Ordered o = json::Ordered::object();
    o["id"] = d.id;
    o["name"] = d.name;
    o["index"] = index;
    o["primary"] = index == 1;
    list.push_back(std::move(o));
    ++index;
  }
  out["displays"] = std::move(list);
  return json::write_compact(out);
}

std::string display_selector_fallback(Windows& w) {
  auto id = w.settings.read([](const auto& s) { return s.displayId; });
  json::Ordered out = json::Ordered::object();
  out["supported"] = true;
  out["selectedId"] = id ? json::Ordered(*id) : json::Ordered(nullptr);
  out["displays"] = json::Ordered::array();
  return json::write_compact(out);
}

std::string display_item_label(std::string_view name, int index) {
  std::string out(name);
  if (index == 1) return out + "（主显示器）";
  return out + "（显示器 " + std::to_string(index) + "）";
}

void refresh_display_menu_items(Windows& w) {
  std::string tray = w.tray_id.get();
  if (tray.empty() || !w.shell.is_main_thread()) return;
  auto displays = list_displays(w.desktop.screens());
  auto id = w.settings.read([](const auto& s) { return s.displayId; });
  auto sel = id ? find_display(displays, id) : std::nullopt;
  std::vector<platform::TrayItem> items;
  int index = 1;
  for (auto& d : displays) {
    items.push_back({std::string(DISPLAY_ITEM_PREFIX) + d.id, display_item_label(d.name, index),
                     sel && sel->id == d.id});
    ++index;
  }
  items.push_back({std::string(DISPLAY_ITEM_FREE), "自由摆放", !id.has_value()});
  w.shell.set_tray_submenu(tray, DISPLAY_SUBMENU, std::move(items));
}

}  // namespace purrlin::window
