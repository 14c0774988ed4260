// Stand-in for the pet page in end-to-end runs: the desktop platform's key and mouse source and the
// real consumer, with every page call printed as one line "page <json>".
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "input/consumer.h"
#include "input/desktop_source.h"
#include "input/queue.h"
#include "platform/platform.h"

using namespace purrlin::input;

namespace {
struct PrintingHost : InputHost {
  explicit PrintingHost(purrlin::platform::Input& input) : input(input) {}
  purrlin::platform::Input& input;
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
  std::optional<bool> button_down(int b) override { return purrlin::input::button_down(input, b); }
  std::pair<int, int> main_display_size() override {
    return input.pointer_space().value_or(std::pair{1440, 900});
  }
};
}  // namespace

int main() {
  auto loaded = purrlin::platform::load_platform();
  if (!loaded.fallback_reason.empty()) {
    std::fprintf(stderr, "[purrlin] no desktop: %s\n", loaded.fallback_reason.c_str());
    return 1;
  }
  auto queue = InputQueue::create();
  PrintingHost host(*loaded.platform->input);
  // The consumer thread is never joined.
  static purrlin::settings::Hotkeys hotkeys;
  static purrlin::input::InputFlags flags;
  std::thread consumer(
      [&] { run_input_consumer(queue, host, flags, flags.consumer, hotkeys, nullptr); });
  consumer.detach();
  auto source =
      start_keys_and_mouse(*loaded.platform->input, flags.source, flags.hid, queue->sender());
  if (!source) {
    std::fprintf(stderr, "[purrlin] %s\n", source.error().c_str());
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  (*source)->stop();
  return 0;
}
