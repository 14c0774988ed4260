// The settings record held by the running app, behind the settings lock.
#pragma once

#include <atomic>
#include <mutex>
#include <utility>

#include "settings/settings.h"

namespace purrlin::settings {

class SettingsCell {
 public:
  explicit SettingsCell(AppSettings initial = default_app_settings())
      : value_(std::move(initial)) {}
  AppSettings get() const {
    std::lock_guard lock(mu_);
    return value_;
  }
  void set(AppSettings s) {
    std::lock_guard lock(mu_);
    value_ = std::move(s);
  }
  // Runs `f` on the record under the lock: for compare, copy, replace and save, nothing slower.
  template <class F>
  auto with(F&& f) {
    std::lock_guard lock(mu_);
    return f(value_);
  }

 private:
  mutable std::mutex mu_;
  AppSettings value_;
};

// Whether the global expression hotkeys act; read by the input consumer.
std::atomic<bool>& expression_hotkeys_flag();

}  // namespace purrlin::settings
