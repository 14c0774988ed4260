// The input queue: many sources, one consumer, 512 records at most. Sending blocks while it is
// full; receiving waits with a time-out and reports when every sending end made so far is gone
// (a queue that has had none yet is not closed).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "input/records.h"

namespace purrlin::input {

inline constexpr size_t INPUT_QUEUE_CAPACITY = 512;

class InputQueue;

// One sending end; copies share nothing but the queue, and the queue is disconnected when the last
// sending end is destroyed.
class InputSender {
 public:
  InputSender() = default;
  InputSender(const InputSender& other);
  InputSender& operator=(const InputSender& other);
  InputSender(InputSender&& other) noexcept;
  InputSender& operator=(InputSender&& other) noexcept;
  ~InputSender();
  // Blocks while the queue is full; false when the receiver is gone.
  bool send(const RawInput& record) const;
  explicit operator bool() const { return static_cast<bool>(queue_); }

 private:
  friend class InputQueue;
  explicit InputSender(std::shared_ptr<InputQueue> q);
  void release();
  std::shared_ptr<InputQueue> queue_;
};

enum class RecvStatus { Record, Timeout, Disconnected };
struct Received {
  RecvStatus status;
  RawInput record{};
};

class InputQueue : public std::enable_shared_from_this<InputQueue> {
 public:
  explicit InputQueue(size_t capacity = INPUT_QUEUE_CAPACITY) : capacity_(capacity) {}
  static std::shared_ptr<InputQueue> create(size_t capacity = INPUT_QUEUE_CAPACITY) {
    return std::make_shared<InputQueue>(capacity);
  }
  InputSender sender();
  Received recv_for(std::chrono::steady_clock::duration timeout);
  // The receiver is gone: senders stop blocking and their records are dropped.
  void close_receiver();
  size_t size() const;

 private:
  friend class InputSender;
  bool push(const RawInput& r);
  void add_sender();
  void drop_sender();

  const size_t capacity_;
  mutable std::mutex mu_;
  std::condition_variable not_empty_;
  std::condition_variable not_full_;
  std::deque<RawInput> items_;
  size_t senders_ = 0;
  bool had_sender_ = false;
  bool receiver_gone_ = false;
};

}  // namespace purrlin::input
