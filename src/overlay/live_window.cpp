#include "overlay/live_window.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "core/log.h"

namespace purrlin::overlay {

namespace {
constexpr platform::Size MIN_SIZE{240, 170};

platform::Size logical(std::pair<int, int> wh) {
  return {double(wh.first), double(wh.second)};
}
}  // namespace

LiveWindow::LiveWindow(platform::WindowHost& windows, std::atomic<bool>& open,
                       LiveWindowHooks hooks)
    : windows_(windows), open_(open), hooks_(std::move(hooks)) {}

LiveWindow::~LiveWindow() {
  join();
}

void LiveWindow::join() {
  while (builders_.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void LiveWindow::set_open(bool open) {
  bool was = open_.exchange(open);
  if (was != open && hooks_.open_changed) hooks_.open_changed(open);
}

void LiveWindow::sync(bool enabled, const std::string& layout) {
  const std::string label(LIVE_LABEL);
  if (!enabled) {
    set_open(false);
    if (windows_.has_window(label)) windows_.destroy_window(label);
    return;
  }
  if (windows_.has_window(label)) {
    windows_.set_window_size(label, logical(hooks_.size_for_layout(layout)));
    windows_.show_window(label);
    set_open(true);
    return;
  }
  bool expected = false;
  if (!busy_.compare_exchange_strong(expected, true)) return;  // a build is running
  builders_.fetch_add(1);
  try {
    std::thread([this, layout] {
      build(layout);
      busy_ = false;
      builders_.fetch_sub(1);
    }).detach();
  } catch (const std::system_error&) {
    busy_ = false;
    builders_.fetch_sub(1);
  }
}

void LiveWindow::build(const std::string& layout) {
  const std::string label(LIVE_LABEL);
  if (hooks_.quitting()) return;
  if (!hooks_.wanted_layout()) return;
  if (windows_.has_window(label)) {
    windows_.set_window_size(label, logical(hooks_.size_for_layout(layout)));
    windows_.show_window(label);
    set_open(true);
    return;
  }
  auto size = logical(hooks_.size_for_layout(layout));
  platform::WindowConfig c;
  c.label = label;
  c.url = std::string(LIVE_URL);
  c.title = std::string(LIVE_TITLE);
  c.width = size.width;
  c.height = size.height;
  c.decorations = false;
  c.resizable = true;
  c.transparent = false;
  c.shadow = false;
  c.always_on_top = false;
  c.visible = true;
  if (auto r = windows_.create_window(c); !r) {
    log_line("sync_live_capture_window: failed to build live window: " + r.error());
    return;
  }
  windows_.set_min_size(label, MIN_SIZE);
  set_open(true);
  // The setting may have changed while the window was built.
  auto now = hooks_.wanted_layout();
  if (hooks_.quitting() || !now) {
    set_open(false);
    windows_.destroy_window(label);
    return;
  }
  if (*now != layout) windows_.set_window_size(label, logical(hooks_.size_for_layout(*now)));
  windows_.on_window_event(label, [this](platform::WindowEvent e) {
    if (e != platform::WindowEvent::CloseRequested && e != platform::WindowEvent::Destroyed) return;
    if (!open_.load()) return;  // closed by the app itself
    set_open(false);
    if (hooks_.quitting()) return;
    if (hooks_.closed_by_user) hooks_.closed_by_user();
  });
}

}  // namespace purrlin::overlay
