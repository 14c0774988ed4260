#include "app/privacy_watch.h"

#include <gtest/gtest.h>

namespace purrlin::app {
namespace {

using Role = platform::AccessibleFocus::Role;

// A tree whose answers take `asking` ms of the application's time after `queued` ms spent waiting
// for the thread that asks.
struct SlowTree final : platform::Accessibility {
  uint64_t& clock;
  uint64_t queued = 0, asking = 0;
  std::optional<platform::AccessibleFocus> focus;
  int asked = 0;
  explicit SlowTree(uint64_t& c) : clock(c) {}
  bool reachable() override { return true; }
  std::optional<platform::AccessibleFocus> focused() override {
    ++asked;
    clock += queued + asking;
    return focus;
  }
  uint64_t asking_ms() const override { return asking; }
};

TEST(PrivacyWatch, OnlyTheApplicationsOwnAnswerTimeMakesItSlow) {
  struct Case {
    const char* what;
    uint64_t queued, asking;
    bool asked_again;
  };
  const Case cases[] = {
      {"a quick answer behind a long wait for our thread", 300, 5, true},
      {"a slow answer", 0, 60, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    uint64_t clock = 100'000;
    SlowTree tree(clock);
    tree.queued = c.queued;
    tree.asking = c.asking;
    tree.focus = platform::AccessibleFocus{Role::Text, "text", {"", "Name", ""}};
    auto guard = make_privacy_guard(&tree, [&] { return clock; });
    input::GuardInputs in;
    in.trusted = true;
    in.front_pid = 500;
    in.front_bundle = "password-form";
    auto pass = [&] {
      clock += 140;
      in.now = clock;
      in.last_input_ms = clock;  // the user is typing, so every pass asks
      return guard.pass(in);
    };
    pass();
    tree.focus = platform::AccessibleFocus{Role::SecureText, "", {}};
    EXPECT_EQ(pass() == true, c.asked_again);
    EXPECT_EQ(tree.asked, c.asked_again ? 2 : 1);
  }
}

}  // namespace
}  // namespace purrlin::app
