// A window's place or size asked for and not yet reported by the window manager. Several requests
// can be in flight at once (the hand-over stage widens the window, then the bubbles grow it before
// the first resize lands); until the newest is reported the window stands as last asked, so a
// size read back in between is not an older one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <optional>

namespace purrlin::platform {

template <class T>
class PendingGeometry {
 public:
  // A request made while the window manager last reported `now`.
  void asked(const T& value, const T& now) {
    if (queue_.empty()) {
      before_ = now;
      old_reports_ = 0;
      foreign_reports_ = 0;
    }
    queue_.push_back(value);
  }

  // A report of the window manager. One of the requests landed (and the older ones with it), the
  // state before them was reported again (a move's notice can carry the old size), or the window
  // manager chose a value of its own: after two such, or more reports of the old state than the
  // requests can explain, its word stands.
  void reported(const T& value) {
    if (queue_.empty()) return;
    auto it = std::find(queue_.begin(), queue_.end(), value);
    if (it != queue_.end()) {
      queue_.erase(queue_.begin(), it + 1);
      before_ = value;
      old_reports_ = 0;
      return;
    }
    // A move and a resize together bring up to three notices, two of them with the old size.
    if (before_ && value == *before_) {
      if (++old_reports_ > 3 * queue_.size()) queue_.clear();
      return;
    }
    if (++foreign_reports_ >= 2) queue_.clear();
  }

  // The value the window stands at meanwhile; none once every request was reported.
  [[nodiscard]] std::optional<T> current() const {
    if (queue_.empty()) return std::nullopt;
    return queue_.back();
  }

 private:
  std::deque<T> queue_;
  std::optional<T> before_;
  std::size_t old_reports_ = 0;
  int foreign_reports_ = 0;
};

}  // namespace purrlin::platform
