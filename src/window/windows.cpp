#include "window/windows.h"

namespace purrlin::window {

Windows::Windows(platform::Shell& shell, platform::Desktop& desktop, settings::Store& settings)
    : shell(shell),
      desktop(desktop),
      settings(settings),
      menu_opened_at(std::chrono::steady_clock::now() - std::chrono::seconds(10)),
      wardrobe_opened_at(menu_opened_at.get()),
      menu_hidden_at(menu_opened_at.get()) {}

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
