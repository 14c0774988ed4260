#include "input/queue.h"

namespace purrlin::input {

InputSender::InputSender(std::shared_ptr<InputQueue> q) : queue_(std::move(q)) {
  if (queue_) queue_->add_sender();
}
InputSender::InputSender(const InputSender& other) : InputSender(other.queue_) {}
InputSender& InputSender::operator=(const InputSender& other) {
  if (this != &other) {
    release();
    queue_ = other.queue_;
    if (queue_) queue_->add_sender();
  }
  return *this;
}
InputSender::InputSender(InputSender&& other) noexcept : queue_(std::move(other.queue_)) {}
InputSender& InputSender::operator=(InputSender&& other) noexcept {
  if (this != &other) {
    release();
    queue_ = std::move(other.queue_);
  }
  return *this;
}
InputSender::~InputSender() {
  release();
}

void InputSender::release() {
  if (queue_) queue_->drop_sender();
  queue_.reset();
}

bool InputSender::send(const RawInput& record) const {
  return queue_ && queue_->push(record);
}

InputSender InputQueue::sender() {
  return InputSender(shared_from_this());
}

void InputQueue::add_sender() {
  std::lock_guard lock(mu_);
  ++senders_;
  had_sender_ = true;
}

void InputQueue::drop_sender() {
  std::lock_guard lock(mu_);
  if (--senders_ == 0) not_empty_.notify_all();
}

bool InputQueue::push(const RawInput& r) {
  std::unique_lock lock(mu_);
  not_full_.wait(lock, [&] { return items_.size() < capacity_ || receiver_gone_; });
  if (receiver_gone_) return false;
  items_.push_back(r);
  not_empty_.notify_one();
  return true;
}

Received InputQueue::recv_for(std::chrono::steady_clock::duration timeout) {
  std::unique_lock lock(mu_);
  // A consumer may start before its sources have taken their sending ends: only the last of
  // those that were made going closes the queue.
  auto closed = [&] { return had_sender_ && senders_ == 0; };
  not_empty_.wait_for(lock, timeout, [&] { return !items_.empty() || closed(); });
  if (items_.empty())
    return {closed() ? RecvStatus::Disconnected : RecvStatus::Timeout, RawInput{}};
  Received out{RecvStatus::Record, items_.front()};
  items_.pop_front();
  not_full_.notify_one();
  return out;
}

void InputQueue::close_receiver() {
  std::lock_guard lock(mu_);
  receiver_gone_ = true;
  items_.clear();
  not_full_.notify_all();
}

size_t InputQueue::size() const {
  std::lock_guard lock(mu_);
  return items_.size();
}

}  // namespace purrlin::input
