// The password-field guard: while the keyboard focus is in a password field, key presses reach the
// page (and the overlay's audience) only as anonymous "private typing". It is a heuristic: a field
// the accessibility tree does not describe as secret, and whose labels say nothing of a password,
// goes unnoticed, so the exclusions are kept narrow.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.h"

namespace purrlin::input {

using FocusedElement = platform::AccessibleFocus;

bool password_role_description(std::string_view text);
// Whether one label names a password field: trimmed, shorter than 65 characters, not a search,
// address, one-time-code or chat field, and holding a password word.
bool password_label(std::string_view label);
bool password_field(const FocusedElement& e);

bool browser_bundle(std::string_view bundle);

// Applications whose accessibility answers are slow are left alone for a while, so that one of
// them cannot stall the guard. Up to 64 processes, the oldest dropped first. Times in ms.
class SlowQueryTable {
 public:
  bool skipping(int32_t pid, uint64_t now) const;
  // A query for `pid` that found no password field took `took_ms`.
  void record(int32_t pid, bool browser, uint64_t took_ms, uint64_t now);
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::optional<uint64_t> skip_until;
    int32_t pid = 0;
    uint8_t slow = 0, penalties = 0;
  };
  std::deque<Entry> entries_;
};

struct GuardInputs {
  bool pause_guard = false;
  bool enabled = true;  // the setting privacyPasswordGuard
  bool display_asleep = false;
  bool secure_input = false;  // the desktop's own secure keyboard entry
  bool trusted = false;       // the accessibility tree can be asked
  int32_t front_pid = 0;
  std::string front_bundle;
  bool front_is_us = false;
  bool game_or_gpu = false;
  uint64_t now = 0;            // ms of the process clock
  uint64_t last_input_ms = 0;  // 0 = never
};

// Asks the focused element, within the time-out the backend sets; nothing when it cannot tell.
using FocusQuery = std::function<std::optional<FocusedElement>()>;

class PrivacyGuard {
 public:
  // `elapsed_ms` measures a query; tests hand in their own clock.
  PrivacyGuard(FocusQuery query, std::function<uint64_t()> elapsed_ms)
      : query_(std::move(query)), elapsed_(std::move(elapsed_ms)) {}
  // One pass; the new state when it changed.
  std::optional<bool> pass(const GuardInputs& in);
  bool on() const { return on_; }
  const SlowQueryTable& slow() const { return slow_; }

 private:
  std::optional<bool> turn_on();
  std::optional<bool> negative();
  std::optional<bool> off_now();

  FocusQuery query_;
  std::function<uint64_t()> elapsed_;
  bool on_ = false;
  int misses_ = 0;
  struct Answer {
    uint64_t at;
    int32_t pid;
    bool found;
  };
  std::optional<Answer> last_;
  SlowQueryTable slow_;
};

}  // namespace purrlin::input
