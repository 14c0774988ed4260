#include "window/windows.h"

namespace purrlin::window {

Windows::Windows(platform::Shell& shell, platform::Desktop& desktop, settings::Store& settings,
                 BubbleHeadroom& headroom, HandoverStage& stage)
    : shell(shell), desktop(desktop), settings(settings), headroom(headroom), stage(stage) {}

void PetFrameCache::store(const PetFrame& f, Clock::time_point now) {
  std::lock_guard lock(m_);
  entry_ = f;
  at_ = now;
}

void PetFrameCache::refresh(const PetFrame& f, Clock::time_point now) {
  std::lock_guard lock(m_);
  if (!entry_) return;
  entry_ = f;
  at_ = now;
}

void PetFrameCache::invalidate() {
  std::lock_guard lock(m_);
  entry_.reset();
}

void PetFrameCache::set_visible(bool visible) {
  std::lock_guard lock(m_);
  if (entry_) entry_->visible = visible;
}

std::optional<PetFrame> PetFrameCache::fresh(Clock::time_point now,
                                             std::chrono::milliseconds max_age) const {
  std::lock_guard lock(m_);
  if (!entry_ || now - at_ > max_age) return std::nullopt;
  return entry_;
}

Windows::~Windows() {
  timers->close();
}

bool TimerGate::after(std::chrono::milliseconds delay, const std::function<void()>& work) {
  {
    std::unique_lock lock(m_);
    if (cv_.wait_for(lock, delay, [this] { return closed_; })) return false;
    ++busy_;
  }
  work();
  std::lock_guard lock(m_);
  --busy_;
  cv_.notify_all();
  return true;
}

void TimerGate::close() {
  std::unique_lock lock(m_);
  closed_ = true;
  cv_.notify_all();
  cv_.wait(lock, [this] { return busy_ == 0; });
}

}  // namespace purrlin::window
