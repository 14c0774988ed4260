#include "window/bubble_headroom.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <mutex>
#include <vector>

#include "core/event_names.h"
#include "core/json.h"
#include "platform/main_thread.h"
#include "window/pet_window.h"

namespace purrlin::window {

namespace {

double finite_or_zero(double v) {
  return std::isfinite(v) ? v : 0;
}

int32_t to_px(double v) {
  if (!std::isfinite(v)) return 0;
  double r = std::round(v);
  if (r >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (r <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return int32_t(r);
}

// The usable area of the screen that holds the window's top-left corner, else the first screen's.
std::optional<platform::Rect> usable_area(const std::vector<platform::Screen>& screens,
                                          const platform::Rect& frame) {
  for (auto& s : screens) {
    auto f = s.frame;
    if (frame.x >= f.x && frame.x < f.x + f.width && frame.y >= f.y && frame.y < f.y + f.height)
      return s.visible;
  }
  if (screens.empty()) return std::nullopt;
  return screens.front().visible;
}

bool any_applied(const BubbleHeadroom& h) {
  return h.px_top > 0 || h.px_left > 0 || h.px_right > 0 || h.last.top > 0 || h.last.left > 0 ||
         h.last.right > 0;
}

struct Measured {
  Insets insets;
  double base_width = 1, base_height = 1;
  double scale = 1;
};

// Fits and applies the insets to the pet window. Main thread.
std::expected<Measured, std::string> fit_window(Windows& w, const Insets& current, double top,
                                                double side) {
  auto& shell = w.shell;
  const std::string label(PET_LABEL);
  auto physical = shell.window_frame(label);
  if (!physical) return std::unexpected("Failed to apply macOS bubble headroom");
  double k = finite_or_zero(shell.scale_factor(label));
  k = k > 0 ? std::max(0.1, k) : 1.0;
  platform::Rect frame{physical->x / k, physical->y / k, physical->width / k, physical->height / k};
  auto fit = fit_headroom(frame, current, usable_area(w.desktop.screens(), frame), top, side);
  if (fit.frame) {
    // Size first, then place: both come from the same base, so the cat's area ends where it was.
    shell.set_window_size(label, {fit.frame->width, fit.frame->height});
    shell.set_window_position(label, {fit.frame->x * k, fit.frame->y * k});
    w.frame_cache.invalidate();
  }
  Measured m;
  m.insets = fit.insets;
  m.scale = k;
  m.base_width = std::max(1.0, fit.base.width);
  m.base_height = std::max(1.0, fit.base.height);
  return m;
}

}  // namespace

Insets checked_insets(const Insets& i, double width, double height) {
  double l = std::max(0.0, i.left), r = std::max(0.0, i.right), t = std::max(0.0, i.top);
  if (l + r < std::max(width - MIN_CAT_AREA, 0.0) && t < std::max(height - MIN_CAT_AREA, 0.0))
    return i;
  return {};
}

PxInsets check_insets_px(const PxInsets& i, int32_t width_px, int32_t height_px) {
  auto sat_add = [](int64_t a, int64_t b) {
    return std::clamp<int64_t>(a + b, std::numeric_limits<int32_t>::min(),
                               std::numeric_limits<int32_t>::max());
  };
  int64_t l = std::max(0, i.left), r = std::max(0, i.right), t = std::max(0, i.top);
  int64_t room_w = std::max<int64_t>(sat_add(width_px, -int64_t(MIN_CAT_AREA)), 0);
  int64_t room_h = std::max<int64_t>(sat_add(height_px, -int64_t(MIN_CAT_AREA)), 0);
  if (sat_add(l, r) < room_w && t < room_h) return i;
  return {};
}

HeadroomFit fit_headroom(const platform::Rect& frame, const Insets& current,
                         const std::optional<platform::Rect>& visible, double top, double side) {
  Insets cur = checked_insets(current, frame.width, frame.height);
  cur = {std::max(0.0, cur.top), std::max(0.0, cur.left), std::max(0.0, cur.right)};
  platform::Rect base{frame.x + cur.left, frame.y + cur.top,
                      std::max(frame.width - cur.left - cur.right, 1.0),
                      std::max(frame.height - cur.top, 1.0)};
  double room_left = 0, room_right = 0, room_top = 0;
  if (visible) {
    room_left = std::max(base.x - visible->x, 0.0);
    room_right = std::max(visible->x + visible->width - (base.x + base.width), 0.0);
    room_top = std::max(base.y - visible->y, 0.0);
  }
  Insets next;
  next.top = std::round(std::clamp(top, 0.0, room_top));
  double total = std::round(std::min(std::max(side, 0.0), room_left + room_right));
  if (total > 0) {
    next.left = std::floor(total / 2);
    if (next.left > room_left) {
      next.left = std::floor(room_left);
      next.right = std::max(std::min(total - next.left, std::floor(room_right)), 0.0);
    } else {
      next.right = total - next.left;
      if (next.right > room_right) {
        next.right = std::floor(room_right);
        next.left = std::max(std::min(std::floor(room_left), total - next.right), 0.0);
      }
    }
  }
  HeadroomFit fit{cur, base, std::nullopt};
  bool same = std::abs(next.top - cur.top) < 0.5 && std::abs(next.left - cur.left) < 0.5 &&
              std::abs(next.right - cur.right) < 0.5;
  if (same) return fit;
  fit.insets = next;
  fit.frame = platform::Rect{base.x - next.left, base.y - next.top,
                             next.left + base.width + next.right, base.height + next.top};
  return fit;
}

std::string insets_log_json(const BubbleInsetsLog& log) {
  json::Ordered o;
  o["top"] = log.top;
  o["left"] = log.left;
  o["right"] = log.right;
  o["baseWidth"] = log.baseWidth;
  o["baseHeight"] = log.baseHeight;
  o["epoch"] = log.epoch;
  o["stale"] = log.stale;
  return json::write_compact(o);
}

BubbleInsetsLog stale_log(BubbleHeadroom& h) {
  std::lock_guard lock(h.m);
  BubbleInsetsLog log = h.last;
  log.epoch = h.epoch;
  log.stale = true;
  return log;
}

std::expected<BubbleInsetsLog, std::string> apply_bubble_headroom(
    Windows& w, BubbleHeadroom& h, std::optional<uint64_t> expected_epoch, double top, double side,
    bool side_allowed) {
  BubbleInsetsLog last;
  uint64_t epoch = 0;
  {
    std::lock_guard lock(h.m);
    last = h.last;
    epoch = h.epoch;
  }
  if (expected_epoch && *expected_epoch != epoch) return stale_log(h);
  if (!w.shell.has_window(PET_LABEL)) return std::unexpected("Pet window is closed");
  double want_top = std::isfinite(top) ? std::clamp(top, 0.0, MAX_HEADROOM) : 0;
  double want_side = std::isfinite(side) && side_allowed ? std::clamp(side, 0.0, MAX_HEADROOM) : 0;
  Insets current{last.top, last.left, last.right};
  // The lock is never held across window work: the epoch is checked again before storing.
  auto m = fit_window(w, current, want_top, want_side);
  if (!m) return std::unexpected(m.error());
  {
    std::unique_lock lock(h.m);
    if (!expected_epoch || h.epoch == epoch) {
      h.last = {m->insets.top, m->insets.left, m->insets.right, m->base_width, m->base_height,
                h.epoch,       false};
      h.px_top = to_px(m->insets.top * m->scale);
      h.px_left = to_px(m->insets.left * m->scale);
      h.px_right = to_px(m->insets.right * m->scale);
      return h.last;
    }
  }
  // Overtaken while the window changed: undo this request's growth.
  bool grew = m->insets.top > 0 || m->insets.left > 0 || m->insets.right > 0;
  if (grew) (void)fit_window(w, m->insets, 0, 0);
  return stale_log(h);
}

void reset_bubble_headroom(Windows& w, BubbleHeadroom& h) {
  uint64_t epoch = 0;
  {
    std::lock_guard lock(h.m);
    epoch = ++h.epoch;
    h.last = {};
    h.last.epoch = epoch;
    h.px_top = h.px_left = h.px_right = 0;
  }
  w.shell.emit(PET_LABEL, events::BUBBLE_HEADROOM_RESET, std::to_string(epoch));
}

void collapse_bubble_headroom(Windows& w, BubbleHeadroom& h) {
  bool applied = false;
  {
    std::lock_guard lock(h.m);
    ++h.epoch;
    applied = any_applied(h);
  }
  if (applied) (void)apply_bubble_headroom(w, h, std::nullopt, 0, 0, true);
}

void drop_bubble_headroom(Windows& w, BubbleHeadroom& h) {
  bool applied = false;
  uint64_t epoch = 0;
  {
    std::lock_guard lock(h.m);
    epoch = ++h.epoch;
    applied = any_applied(h);
  }
  if (applied) {
    using Result = std::expected<BubbleInsetsLog, std::string>;
    (void)platform::run_on_main_and_wait<Result>(
        w.shell, std::function<Result()>(
                     [&w, &h] { return apply_bubble_headroom(w, h, std::nullopt, 0, 0, true); }));
  }
  w.shell.emit(PET_LABEL, events::BUBBLE_HEADROOM_RESET, std::to_string(epoch));
}

bool headroom_applied(BubbleHeadroom& h) {
  std::lock_guard lock(h.m);
  return any_applied(h);
}

Insets headroom_insets(BubbleHeadroom& h, double width, double height) {
  Insets i;
  {
    std::lock_guard lock(h.m);
    i = {h.last.top, h.last.left, h.last.right};
  }
  return checked_insets(i, width, height);
}

PxInsets headroom_px(BubbleHeadroom& h, int32_t width_px, int32_t height_px) {
  PxInsets px;
  {
    std::lock_guard lock(h.m);
    px = {h.px_top, h.px_left, h.px_right};
  }
  return check_insets_px(px, width_px, height_px);
}

void sync_bubble_headroom(Windows& w, BubbleHeadroom& h, bool side_allowed) {
  uint64_t epoch = 0;
  BubbleInsetsLog before;
  PxInsets px_before;
  {
    std::lock_guard lock(h.m);
    if (!any_applied(h)) return;
    epoch = h.epoch;
    before = h.last;
    px_before = {h.px_top, h.px_left, h.px_right};
  }
  using Result = std::expected<BubbleInsetsLog, std::string>;
  auto result = platform::run_on_main_and_wait<Result>(
      w.shell, std::function<Result()>([&w, &h, epoch, before, side_allowed] {
        return apply_bubble_headroom(w, h, epoch, before.top, before.left + before.right,
                                     side_allowed);
      }));
  if (!result || !*result || (*result)->stale) return;
  std::string payload;
  {
    std::lock_guard lock(h.m);
    if (h.epoch != epoch) return;
    bool moved = PxInsets{h.px_top, h.px_left, h.px_right} != px_before ||
                 std::abs(h.last.top - before.top) >= 0.5 ||
                 std::abs(h.last.left - before.left) >= 0.5 ||
                 std::abs(h.last.right - before.right) >= 0.5;
    if (!moved) return;
    h.epoch = epoch + 1;
    h.last.epoch = h.epoch;
    h.last.stale = false;
    payload = insets_log_json(h.last);
  }
  w.shell.emit(PET_LABEL, events::BUBBLE_HEADROOM_SYNC, payload);
}

}  // namespace purrlin::window
