// Copies app events to the overlay's event streams: one bounded queue per stream, filled without
// waiting by any thread and drained by the stream's own thread; and the status flags that the
// state snapshot reports.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace purrlin::overlay {

// One frame of the event stream, shared by every stream it is sent to: a change is built once,
// however many streams wait for it.
using Frame = std::shared_ptr<const std::string>;

// The frames waiting for one stream. The broadcaster never blocks on it: a full queue drops the
// frame for this stream only, and a stream whose waiting frames would pass `max_bytes` is so far
// behind that it is closed (its client connects again and starts from the whole state).
class StreamQueue {
 public:
  StreamQueue(size_t capacity, size_t max_bytes) : capacity_(capacity), max_bytes_(max_bytes) {}
  enum class Push { Accepted, Full, Gone };
  Push try_push(const Frame& frame);
  // The next frame, or none after `wait` passed (`closed` tells a closed queue).
  Frame pop(std::chrono::milliseconds wait, bool& closed);
  // The sending side is gone (the server stopped): the stream ends.
  void close();
  // The stream ended: the next broadcast drops this queue.
  void abandon();

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<Frame> frames_;
  size_t bytes_ = 0;  // of the frames waiting
  size_t capacity_;
  size_t max_bytes_;
  bool closed_ = false;
  bool abandoned_ = false;
};

// The four flags the state snapshot reports.
struct StatusFlags {
  std::atomic<bool> privacy{false};
  std::atomic<bool> game_active{false};
  std::atomic<bool> tablet_active{false};
  std::atomic<bool> gamepad_active{false};
};

class Broadcaster {
 public:
  // `stream_count` counts open streams; the input threads read it to skip work while it is 0.
  explicit Broadcaster(std::atomic<uint32_t>& stream_count) : count_(stream_count) {}

  // Sends one overlay event to every open stream. With no stream open it builds nothing and
  // takes no lock.
  void broadcast(std::string_view name, std::string_view data);
  // A new stream's queue; the caller counts the stream in with opened() once it is registered.
  std::shared_ptr<StreamQueue> add_stream();
  void opened() { count_.fetch_add(1); }
  void closed() { count_.fetch_sub(1); }
  uint32_t streams() const { return count_.load(); }
  // Closes and forgets every queue (a stop of the server).
  void drop_all();
  size_t registered() const;

  StatusFlags& flags() { return flags_; }

  // The app-event forwarders; each takes the event's payload text.
  void forward_settings(std::string_view payload) { broadcast("settings", payload); }
  void forward_cats(std::string_view payload) { broadcast("cats", payload); }
  void forward_wardrobe(std::string_view payload) { broadcast("wardrobe", payload); }
  void forward_privacy(std::string_view payload);
  void forward_game_active(std::string_view payload);
  void forward_tablet_active(std::string_view payload);
  void forward_gamepad(std::string_view payload);
  void set_gamepad_active(bool active, std::string_view snapshot_json);

 private:
  std::atomic<uint32_t>& count_;
  mutable std::mutex m_;
  std::vector<std::shared_ptr<StreamQueue>> queues_;
  StatusFlags flags_;
};

// The boolean member `active` of a JSON object text; false for anything else.
bool active_member(std::string_view payload);

}  // namespace purrlin::overlay
