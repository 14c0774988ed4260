// Whether the skill store is free while its set-aside notice runs: the notice must come after the
// store's lock is released, or a notice that waits on the user (or calls back) holds every other
// skills command.
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "skills/store.h"

// Asks the store from another thread, with one generous bound so a held lock fails rather than
// hangs; then, once that answered, from the notice's own thread too.
// The asking thread is left to finish on its own: joining it here would wait on the held lock.
inline bool store_answers_during_notice(purrlin::skills::SkillStore& store) {
  auto answered = std::make_shared<std::promise<void>>();
  auto done = answered->get_future();
  std::thread([&store, answered] {
    (void)store.list();
    answered->set_value();
  }).detach();
  if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return false;
  (void)store.list();
  return true;
}
