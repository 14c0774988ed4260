#include "overlay/broadcaster.h"

#include "core/json.h"
#include "core/text.h"
#include "overlay/obs_http.h"

namespace purrlin::overlay {

StreamQueue::Push StreamQueue::try_push(const Frame& frame) {
  Push result = Push::Accepted;
  {
    std::lock_guard lock(m_);
    if (abandoned_ || closed_) return Push::Gone;
    if (frames_.size() >= capacity_) return Push::Full;
    if (!frames_.empty() && bytes_ + frame->size() > max_bytes_) {
      // Its client is that far behind: the stream ends rather than hold more.
      closed_ = true;
      frames_.clear();
      bytes_ = 0;
      result = Push::Gone;
    } else {
      frames_.push_back(frame);
      bytes_ += frame->size();
    }
  }
  cv_.notify_all();
  return result;
}

Frame StreamQueue::pop(std::chrono::milliseconds wait, bool& closed) {
  std::unique_lock lock(m_);
  cv_.wait_for(lock, wait, [this] { return closed_ || !frames_.empty(); });
  closed = closed_;
  if (closed_ || frames_.empty()) return nullptr;
  Frame f = std::move(frames_.front());
  frames_.pop_front();
  bytes_ -= f->size();
  return f;
}

void StreamQueue::close() {
  {
    std::lock_guard lock(m_);
    closed_ = true;
    frames_.clear();
    bytes_ = 0;
  }
  cv_.notify_all();
}

void StreamQueue::abandon() {
  std::lock_guard lock(m_);
  abandoned_ = true;
  frames_.clear();
  bytes_ = 0;
}

void Broadcaster::broadcast(std::string_view name, std::string_view data) {
  if (count_.load() == 0) return;
  Frame frame = std::make_shared<const std::string>(obs_sse_frame(name, data));
  std::lock_guard lock(m_);
  std::erase_if(queues_, [&frame](const std::shared_ptr<StreamQueue>& q) {
    return q->try_push(frame) == StreamQueue::Push::Gone;
  });
}

std::shared_ptr<StreamQueue> Broadcaster::add_stream() {
  auto q = std::make_shared<StreamQueue>(STREAM_QUEUE_FRAMES, STREAM_QUEUE_BYTES);
  std::lock_guard lock(m_);
  queues_.push_back(q);
  return q;
}

void Broadcaster::drop_all() {
  std::vector<std::shared_ptr<StreamQueue>> gone;
  {
    std::lock_guard lock(m_);
    gone.swap(queues_);
  }
  for (auto& q : gone) q->close();
}

size_t Broadcaster::registered() const {
  std::lock_guard lock(m_);
  return queues_.size();
}

bool active_member(std::string_view payload) {
  auto parsed = json::parse_strict(payload);
  if (!parsed || !parsed->is_object()) return false;
  const json::Node* a = parsed->find("active");
  return a && a->kind == json::Node::Kind::Bool && a->b;
}

void Broadcaster::forward_privacy(std::string_view payload) {
  bool on = text::trim(payload) == "true";
  flags_.privacy = on;
  broadcast("privacy", on ? "true" : "false");
}

void Broadcaster::forward_game_active(std::string_view payload) {
  flags_.game_active = active_member(payload);
  broadcast("gameActive", payload);
}

void Broadcaster::forward_tablet_active(std::string_view payload) {
  flags_.tablet_active = active_member(payload);
  broadcast("tabletActive", payload);
}

void Broadcaster::forward_gamepad(std::string_view payload) {
  set_gamepad_active(active_member(payload), payload);
}

void Broadcaster::set_gamepad_active(bool active, std::string_view snapshot_json) {
  flags_.gamepad_active = active;
  broadcast("gamepad", snapshot_json);
}

}  // namespace purrlin::overlay
