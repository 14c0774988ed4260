#include "overlay/broadcaster.h"

#include "core/json.h"
#include "core/text.h"
#include "overlay/obs_http.h"

namespace purrlin::overlay {

StreamQueue::Push StreamQueue::try_push(const std::string& frame) {
  {
    std::lock_guard lock(m_);
    if (abandoned_ || closed_) return Push::Gone;
    if (frames_.size() >= capacity_) return Push::Full;
    frames_.push_back(frame);
  }
  cv_.notify_one();
  return Push::Accepted;
}

std::optional<std::string> StreamQueue::pop(std::chrono::milliseconds wait, bool& closed) {
  std::unique_lock lock(m_);
  cv_.wait_for(lock, wait, [this] { return closed_ || !frames_.empty(); });
  closed = closed_;
  if (closed_ || frames_.empty()) return std::nullopt;
  std::string f = std::move(frames_.front());
  frames_.pop_front();
  return f;
}

void StreamQueue::close() {
  {
    std::lock_guard lock(m_);
    closed_ = true;
    frames_.clear();
  }
  cv_.notify_all();
}

void StreamQueue::abandon() {
  std::lock_guard lock(m_);
  abandoned_ = true;
  frames_.clear();
}

void Broadcaster::broadcast(std::string_view name, std::string_view data) {
  if (count_.load() == 0) return;
  std::string frame = obs_sse_frame(name, data);
  std::lock_guard lock(m_);
  std::erase_if(queues_, [&frame](const std::shared_ptr<StreamQueue>& q) {
    return q->try_push(frame) == StreamQueue::Push::Gone;
  });
}

std::shared_ptr<StreamQueue> Broadcaster::add_stream() {
  auto q = std::make_shared<StreamQueue>(STREAM_QUEUE_FRAMES);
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
