#include "app/privacy_watch.h"

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "core/clock.h"
#include "core/event_names.h"
#include "input/flags.h"
#include "input/privacy.h"

namespace purrlin::app {

namespace {

constexpr auto PASS = std::chrono::milliseconds(140);

}  // namespace

input::PrivacyGuard make_privacy_guard(platform::Accessibility* tree,
                                       const std::function<uint64_t()>& clock_ms) {
  // The time spent waiting, which the guard's clock leaves out.
  auto waited = std::make_shared<uint64_t>(0);
  return input::PrivacyGuard(
      [tree, clock_ms, waited]() -> std::optional<input::FocusedElement> {
        if (!tree) return std::nullopt;
        uint64_t t0 = clock_ms();
        auto focus = tree->focused();
        uint64_t total = clock_ms() - t0;
        *waited += total - std::min(total, tree->asking_ms());
        return focus;
      },
      [clock_ms, waited] { return clock_ms() - *waited; });
}

void run_privacy_watch(App& app) {
  auto* tree = app.platform.accessibility.get();
  auto guard = make_privacy_guard(tree, [] { return clock::clock_ms(); });
  auto& f = app.state.input_flags;
  while (!app.state.quit_requested.load()) {
    std::this_thread::sleep_for(PASS);
    input::GuardInputs in;
    in.pause_guard = f.guards.pause_guard.load();
    in.enabled = app.state.settings.read([](const auto& s) { return s.privacyPasswordGuard; });
    in.display_asleep = f.guards.display_asleep.load();
    // This desktop has no system-wide secure keyboard entry.
    in.secure_input = false;
    auto front = app.watch.frontmost();
    in.front_pid = front.pid;
    in.front_bundle = front.bundle_id;
    in.front_is_us = front.pid == int32_t(::getpid());
    in.game_or_gpu = f.foreground.game_or_gpu();
    // Only asked when a pass gets that far: an unreachable tree costs one look per pass.
    in.trusted = !in.pause_guard && in.enabled && !in.display_asleep && tree && tree->reachable();
    in.now = clock::clock_ms();
    in.last_input_ms = f.consumer.last_input_ms.load();
    if (auto changed = guard.pass(in)) {
      f.guards.private_typing = *changed;
      app.shell().emit("", events::PRIVACY, *changed ? "true" : "false");
    }
  }
}

}  // namespace purrlin::app
