// A value behind its own mutex, held only for a copy or an update.
#pragma once

#include <mutex>
#include <utility>

namespace purrlin {

template <class T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T v) : v_(std::move(v)) {}
  T get() const {
    std::lock_guard lock(m_);
    return v_;
  }
  void set(T v) {
    std::lock_guard lock(m_);
    v_ = std::move(v);
  }
  // Runs `f` on the value under the lock and returns its result: for compare, copy, replace and
  // save, nothing slower.
  template <class F>
  auto with(F&& f) {
    std::lock_guard lock(m_);
    return f(v_);
  }

 private:
  mutable std::mutex m_;
  T v_{};
};

}  // namespace purrlin
