// The password-field guard's thread: every 140 ms it asks whether the keyboard focus is in a
// password field and keeps the private-typing flag, telling the pages with "nilo-privacy".
#pragma once

#include "app/app.h"
#include "input/privacy.h"

namespace purrlin::app {

// The guard on `tree` (none: never a focus). It leaves applications that answer slowly alone; the
// wait for the thread that asks is ours, which a busy machine stretches, so only the asking itself
// is timed on `clock_ms`.
input::PrivacyGuard make_privacy_guard(platform::Accessibility* tree,
                                       const std::function<uint64_t()>& clock_ms);

// Runs until the app quits; started once by setup.
void run_privacy_watch(App& app);

}  // namespace purrlin::app
