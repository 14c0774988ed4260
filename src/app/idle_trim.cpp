#include "app/idle_trim.h"

#include <malloc.h>

#include <memory>
#include <mutex>
#include <thread>

#include "core/clock.h"

namespace purrlin::app {

namespace {
uint64_t since(uint64_t now, uint64_t then) {
  return now > then ? now - then : 0;
}
}  // namespace

TrimKind decide_trim(TrimStamps& st, uint64_t now, bool force) {
  if (force) {
    st.last_ms = now;
    st.last_deep_ms = now;
    return TrimKind::Deep;
  }
  if (since(now, st.last_ms) < TRIM_MIN_GAP_MS) return TrimKind::None;
  st.last_ms = now;
  if (since(now, st.last_deep_ms) > DEEP_TRIM_AFTER_MS) {
    st.last_deep_ms = now;
    return TrimKind::Deep;
  }
  return TrimKind::Shallow;
}

MemoryTrimmer::MemoryTrimmer(TrimHooks hooks) : hooks_(std::move(hooks)) {
  if (!hooks_.wall_ms) hooks_.wall_ms = [] { return clock::unix_time_ms(); };
  if (!hooks_.release_heap) hooks_.release_heap = [] { malloc_trim(0); };
}

TrimKind MemoryTrimmer::trim(bool force) {
  TrimKind kind = decide_trim(stamps_, hooks_.wall_ms(), force);
  if (kind == TrimKind::None) return kind;
  hooks_.purge_web_caches(kind == TrimKind::Deep);
  // Off the main thread, give the posted purge a moment so the heap release follows it.
  if (!hooks_.on_main_thread()) std::this_thread::sleep_for(OFF_MAIN_RELIEF_DELAY);
  hooks_.release_heap();
  return kind;
}

bool idle_pass_due(const IdleView& v) {
  return !v.popup_open && !v.dragging && !v.recent_input && v.since_last_trim >= IDLE_TRIM_MIN_GAP;
}

void trim_idle_memory_thread(const IdleTrimSource& src) {
  using clock = std::chrono::steady_clock;
  src.sleep(IDLE_TRIM_FIRST);
  if (src.quit()) return;
  src.trim(true);
  auto last = clock::now();
  for (;;) {
    src.sleep(IDLE_TRIM_CHECK);
    if (src.quit()) return;
    auto now = clock::now();
    if (!idle_pass_due(src.view(now - last))) continue;
    src.trim(false);
    last = now;
  }
}

}  // namespace purrlin::app
