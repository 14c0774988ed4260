// The desktop around the app on GTK and X11: screens from GDK, the pointer and the active window
// from X, session events from the root window and the buses.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/desktop.h"
#include "platform/event_loop.h"
#include "platform/linux/x11/queries.h"

namespace purrlin::platform::gtk {

class LinuxDesktop final : public Desktop {
 public:
  LinuxDesktop(EventLoop& loop, std::shared_ptr<XQueries> queries);
  std::vector<Screen> screens() const override;
  std::optional<Point> cursor() const override { return x_->pointer(); }
  std::optional<FrontmostApp> frontmost_app() const override { return x_->active(); }
  std::optional<uint64_t> idle_ms() const override { return std::nullopt; }
  std::optional<bool> own_window_at(Point p) const override { return x_->own_window_at(p); }
  void on_session_event(std::function<void(SessionEvent)> fn) override;

 private:
  void fire(SessionEvent e);

  EventLoop& loop_;
  std::shared_ptr<XQueries> x_;
  std::mutex m_;
  std::vector<std::function<void(SessionEvent)>> handlers_;
};

}  // namespace purrlin::platform::gtk
