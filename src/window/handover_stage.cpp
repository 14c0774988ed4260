#include "window/handover_stage.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <mutex>
#include <tuple>

#include "core/event_names.h"
#include "core/json.h"
#include "platform/main_thread.h"
#include "window/bubble_headroom.h"
#include "window/pet_placement.h"
#include "window/pet_window.h"
#include "window/placement.h"

namespace purrlin::window {

namespace {

constexpr double MIN_STAGE_SIDE = 60;
const char* const RESIZE_FAILED = "Failed to resize macOS handover stage";

double usable_factor(double f) {
  return std::isfinite(f) && f > 0.1 ? f : 1;
}

int32_t sat_add(int32_t a, int32_t b) {
  int64_t r = int64_t(a) + int64_t(b);
  return int32_t(std::clamp<int64_t>(r, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

struct InnerPx {
  int32_t width = 1, height = 1;
};

// The pet window's inner size in device pixels (main thread).
std::optional<InnerPx> inner_px(Windows& w, double factor) {
  auto f = w.shell.window_frame(PET_LABEL);
  if (!f) return std::nullopt;
  return InnerPx{std::max(1, round_i32(std::max(f->width, 1.0) * factor)),
                 std::max(1, round_i32(std::max(f->height, 1.0) * factor))};
}

// Sizes the pet window to the pixels given, its left and bottom edges kept (main thread).
std::expected<void, std::string> resize_handover_stage(Windows& w, int32_t width_px,
                                                       int32_t height_px, double factor) {
  auto& shell = w.shell;
  if (!shell.is_main_thread() || !shell.has_window(PET_LABEL)) {
    return std::unexpected(RESIZE_FAILED);
  }
  auto f = shell.window_frame(PET_LABEL);
  if (!f) return std::unexpected(RESIZE_FAILED);
  double k = usable_factor(factor);
  double width = std::max(width_px / k, MIN_STAGE_SIDE);
  double height = std::max(height_px / k, MIN_STAGE_SIDE);
  bool wide = std::abs(f->width - width) >= 0.5;
  bool tall = std::abs(f->height - height) >= 0.5;
  if (!wide && !tall) return {};
  shell.set_window_size(PET_LABEL, {width, height});
  // The desktop keeps the top-left corner; the cat stands on the bottom edge.
  if (tall) shell.set_window_position(PET_LABEL, {f->x, f->y + (f->height - height) * k});
  w.frame_cache.invalidate();
  return {};
}

// Gives the window the base size of a stage (main thread).
std::expected<void, std::string> restore_stage_base(Windows& w, const StageBounds& b) {
  double k = usable_factor(w.shell.scale_factor(PET_LABEL));
  int32_t width = std::max(1, round_i32(b.baseWidth * k));
  auto inner = inner_px(w, k);
  int32_t height = inner ? inner->height : std::max(1, round_i32(b.baseHeight * k));
  if (b.width == b.baseWidth && inner && inner->width <= sat_add(width, 4)) return {};
  return resize_handover_stage(w, width, height, k);
}

// The room right of the window on its screen, in logical points (main thread).
double room_right(Windows& w) {
  auto frame = pet_frame(w);
  auto screens = screen_frames(w.desktop.screens());
  if (!frame || screens.empty()) return 0;
  auto on = screen_at_point(screens, frame->x + frame->width / 2, frame->y + frame->height / 2);
  const Rect& v = on ? on->visibleFrame : screens.front().visibleFrame;
  return std::max(v.x + v.width - (frame->x + frame->width), 0.0);
}

std::expected<StageBounds, std::string> open_stage_on_main(Windows& w, HandoverStage& s,
                                                           uint64_t stage_id,
                                                           std::optional<StageBounds> open,
                                                           const StageGuards& guards) {
  if (open) {
    if (auto r = restore_stage_base(w, *open); !r) return std::unexpected(r.error());
    std::lock_guard lock(s.m);
    s.active = false;
  }
  drop_bubble_headroom(w, w.headroom);
  if (guards.dragging.load()) return std::unexpected("Pet is being dragged");
  if (guards.fishing.load()) return std::unexpected("Handover is disabled while fishing");
  auto [enabled, layout, scale] = w.settings.read([](const settings::AppSettings& a) {
    return std::tuple{a.oskelHandover, a.keyboardLayout, a.scale};
  });
  if (!enabled) return std::unexpected("Handover animation is disabled");

  auto [base_w, base_h] = size_for_scale(layout, scale);
  double k = usable_factor(w.shell.scale_factor(PET_LABEL));
  auto frame = w.shell.window_frame(PET_LABEL);
  InnerPx now = inner_px(w, k).value_or(
      InnerPx{std::max(1, round_i32(base_w * k)), std::max(1, round_i32(base_h * k))});
  auto [bw_px, bh_px] = base_stage_size_px(now.width, now.height, base_w, base_h, k);
  double base_pt = bw_px / k;
  int32_t extra = frame ? stage_extra_px(scale, k, frame->width, base_pt, room_right(w)) : 0;
  int32_t width_px = sat_add(bw_px, extra);
  StageBounds b{base_pt, bh_px / k, width_px / k, bh_px / k, 0, 0};
  if (extra == 0 && width_px == now.width) return b;
  if (width_px != now.width || bh_px != now.height) {
    if (auto r = resize_handover_stage(w, width_px, bh_px, k); !r) {
      return std::unexpected(r.error());
    }
  }
  std::lock_guard lock(s.m);
  s.active = true;
  s.bounds = b;
  s.activeStageId = stage_id;
  return b;
}

std::expected<void, std::string> end_stage(Windows& w, HandoverStage& s, uint64_t stage_id,
                                           bool cancelled) {
  StageBounds b;
  {
    std::lock_guard lock(s.m);
    s.lastRequestedId = std::max(s.lastRequestedId, stage_id);
    if (!s.active || s.activeStageId != stage_id || !s.bounds) return {};
    b = *s.bounds;
  }
  if (w.shell.has_window(PET_LABEL)) {
    if (auto r = restore_stage_base(w, b); !r) return r;
  }
  {
    std::lock_guard lock(s.m);
    s.active = false;
  }
  if (cancelled) {
    json::Ordered o;
    o["stageId"] = stage_id;
    w.shell.emit(PET_LABEL, events::HANDOVER_STAGE_CANCELLED, json::write_compact(o));
  }
  return {};
}

}  // namespace

std::pair<int32_t, int32_t> base_stage_size_px(int32_t width_px, int32_t height_px,
                                               double base_width, double base_height,
                                               double factor) {
  double k = usable_factor(factor);
  int32_t bw = round_i32(std::max(base_width, MIN_STAGE_SIDE) * k);
  int32_t bh = round_i32(std::max(base_height, MIN_STAGE_SIDE) * k);
  int32_t width = width_px >= 1 && width_px <= sat_add(bw, 8) ? width_px : bw;
  int32_t height = height_px >= 1 && height_px <= sat_add(bh, 8) ? height_px : bh;
  return {width, height};
}

int32_t stage_extra_px(double scale, double factor, double window_width_pt, double base_width_pt,
                       double room_right) {
  double s = std::isfinite(scale) ? std::clamp(scale, 0.2, 1.5) : 1.0;
  double cap = std::max(STAGE_MAX_EXTRA * s, 0.0);
  double room = std::max(std::max(window_width_pt, 1.0) - base_width_pt + room_right, 0.0);
  if (!std::isfinite(room)) room = 0;
  return std::max(0, round_i32(usable_factor(factor) * std::floor(std::min(cap, room))));
}

std::string stage_bounds_json(const StageBounds& b) {
  json::Ordered o;
  o["baseWidth"] = b.baseWidth;
  o["baseHeight"] = b.baseHeight;
  o["width"] = b.width;
  o["height"] = b.height;
  o["offsetX"] = b.offsetX;
  o["offsetY"] = b.offsetY;
  return json::write_compact(o);
}

std::expected<StageBounds, std::string> begin_handover_stage(Windows& w, HandoverStage& s,
                                                             uint64_t stage_id,
                                                             const StageGuards& guards) {
  std::optional<StageBounds> open;
  {
    std::lock_guard lock(s.m);
    if (stage_id == s.lastRequestedId && s.active && s.activeStageId == stage_id && s.bounds) {
      return *s.bounds;
    }
    if (stage_id <= s.lastRequestedId) return std::unexpected("Stage request has ended");
    s.lastRequestedId = stage_id;
    if (s.active) open = s.bounds;
  }
  if (!w.shell.has_window(PET_LABEL)) return std::unexpected("Pet window is closed");
  using Result = std::expected<StageBounds, std::string>;
  auto r = platform::run_on_main_and_wait<Result>(
      w.shell, std::function<Result()>([&w, &s, stage_id, open, guards] {
        return open_stage_on_main(w, s, stage_id, open, guards);
      }));
  if (!r) return std::unexpected(RESIZE_FAILED);
  return *r;
}

std::expected<void, std::string> end_handover_stage_on_main(Windows& w, HandoverStage& s,
                                                            uint64_t stage_id, bool cancelled) {
  using Result = std::expected<void, std::string>;
  auto r = platform::run_on_main_and_wait<Result>(
      w.shell, std::function<Result()>(
                   [&w, &s, stage_id, cancelled] { return end_stage(w, s, stage_id, cancelled); }));
  if (!r) return std::unexpected(RESIZE_FAILED);
  return *r;
}

void abort_handover_stage(Windows& w, HandoverStage& s) {
  uint64_t id = 0;
  {
    std::lock_guard lock(s.m);
    if (!s.active || !s.activeStageId) return;
    id = *s.activeStageId;
  }
  (void)end_handover_stage_on_main(w, s, id, true);
}

double stage_base_width(HandoverStage& s, double factor, double fallback) {
  std::lock_guard lock(s.m);
  if (!s.active || !s.bounds) return fallback;
  return s.bounds->baseWidth * factor;
}

void restore_base_window_width(Windows& w, HandoverStage& s) {
  platform::run_on_main(w.shell, [&w, &s] {
    if (stage_active(s) || !w.shell.has_window(PET_LABEL)) return;
    auto [layout, scale] = w.settings.read([](const settings::AppSettings& a) {
      return std::pair{a.keyboardLayout, a.scale};
    });
    auto [base_w, base_h] = size_for_scale(layout, scale);
    double k = usable_factor(w.shell.scale_factor(PET_LABEL));
    auto inner = inner_px(w, k);
    if (!inner) return;
    PxInsets room = headroom_px(w.headroom, inner->width, inner->height);
    int32_t sides = sat_add(std::max(0, room.left), std::max(0, room.right));
    int32_t target = std::max(1, sat_add(sides, round_i32(base_w * k)));
    if (inner->width <= sat_add(target, 16)) return;
    (void)resize_handover_stage(w, target, std::max(round_i32(base_h * k), inner->height), k);
  });
}

void watch_stage_scale(Windows& w, HandoverStage& s) {
  w.shell.on_window_event(PET_LABEL, [&w, &s](platform::WindowEvent e) {
    if (e != platform::WindowEvent::ScaleChanged || !stage_active(s)) return;
    w.shell.post([&w, &s] { abort_handover_stage(w, s); });
  });
}

}  // namespace purrlin::window
