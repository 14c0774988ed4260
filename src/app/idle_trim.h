// Keeping the web views' and the process's memory low: a throttled trim that any thread may ask
// for, and the idle thread that asks for it when nobody is using the pet.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace purrlin::app {

inline constexpr uint64_t TRIM_MIN_GAP_MS = 8000;
// An unforced trim is deep when more than this has passed since the last deep one.
inline constexpr uint64_t DEEP_TRIM_AFTER_MS = 299'999;
inline constexpr std::chrono::milliseconds OFF_MAIN_RELIEF_DELAY{120};
inline constexpr std::chrono::seconds IDLE_TRIM_FIRST{12};
inline constexpr std::chrono::seconds IDLE_TRIM_CHECK{30};
inline constexpr uint64_t IDLE_TRIM_INPUT_QUIET_MS = 2500;
inline constexpr std::chrono::seconds IDLE_TRIM_MIN_GAP{90};

enum class TrimKind { None, Shallow, Deep };

// Wall-clock stamps of the last trim and the last deep trim (0 at start).
struct TrimStamps {
  std::atomic<uint64_t> last_ms{0};
  std::atomic<uint64_t> last_deep_ms{0};
};

// Decides and records one trim at `now_ms`. A clock that went back counts as no time passed.
TrimKind decide_trim(TrimStamps& stamps, uint64_t now_ms, bool force);

// What a trim touches outside this unit; the app fills it at setup.
struct TrimHooks {
  std::function<uint64_t()> wall_ms;
  std::function<bool()> on_main_thread = [] { return true; };
  // Empties the web views' caches (memory and disk too when deep): run now on the main thread,
  // else posted there without waiting.
  std::function<void(bool deep)> purge_web_caches = [](bool) {};
  // Gives the allocator's free memory back to the system.
  std::function<void()> release_heap;
};

class MemoryTrimmer {
 public:
  explicit MemoryTrimmer(TrimHooks hooks);
  // Any thread. Forced trims are always deep; unforced ones are throttled.
  TrimKind trim(bool force);

 private:
  TrimHooks hooks_;
  TrimStamps stamps_;
};

// What the idle thread looks at on each pass.
struct IdleView {
  bool popup_open;    // menu or wardrobe window open or shown
  bool dragging;      // the page's or the native drag
  bool recent_input;  // input within the last 2.5 s
  std::chrono::steady_clock::duration since_last_trim;
};
bool idle_pass_due(const IdleView& v);

struct IdleTrimSource {
  std::function<bool()> quit;
  std::function<IdleView(std::chrono::steady_clock::duration since_last)> view;
  std::function<void(std::chrono::steady_clock::duration)> sleep;
  std::function<void(bool force)> trim;
};
// Body of "nilo-webview-trim": a forced trim 12 s after start, then a check every 30 s; ends when
// the app quits.
void trim_idle_memory_thread(const IdleTrimSource& src);

}  // namespace purrlin::app
