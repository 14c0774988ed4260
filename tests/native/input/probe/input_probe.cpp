// Stand-in for the pet page in end-to-end runs: the real X11 source and consumer, with every page
// call printed as one line "page <json>". Counting is on; statistics are written when stdin closes.
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "input/activity_stats.h"
#include "input/consumer.h"
#include "input/queue.h"
#include "input/x11_source.h"

using namespace purrlin::input;

namespace {
struct PrintingHost : InputHost {
  bool call_page(std::string_view global, std::string_view json) override {
    std::printf("page %.*s %.*s\n", int(global.size()), global.data(), int(json.size()),
                json.data());
    std::fflush(stdout);
    return true;
  }
  void emit(std::string_view l, std::string_view e, std::string_view p) override {
    std::printf("event %.*s %.*s %.*s\n", int(l.size()), l.data(), int(e.size()), e.data(),
                int(p.size()), p.data());
    std::fflush(stdout);
  }
  bool window_exists(std::string_view) override { return false; }
  void toggle_pause_guard() override {}
  std::optional<bool> button_down(int b) override { return x11_button_down(b); }
  std::pair<int, int> main_display_size() override {
    return x11_screen_size().value_or(std::pair{1440, 900});
  }
};
}  // namespace

int main() {
  load_activity_stats();
  set_activity_tracking(true);
  auto queue = InputQueue::create();
  publish_input_sender(queue->sender());
  PrintingHost host;
  std::thread consumer([&] { run_input_consumer(queue, host); });
  consumer.detach();
  if (auto r = start_x11_input(); !r) {
    std::fprintf(stderr, "[purrlin] %s\n", r.error().c_str());
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  stop_x11_input();
  set_activity_tracking(false);
  return 0;
}
