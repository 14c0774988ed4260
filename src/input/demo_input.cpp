#include "input/demo_input.h"

#include <thread>

#include "core/event_names.h"
#include "core/tasks.h"
#include "input/records.h"

namespace purrlin::input {

using namespace std::chrono_literals;

namespace {
constexpr uint32_t DEMO_KEYS[] = {70, 83, 65, 69, 32, 160, 75};
}

void run_demo_input(const DemoEmit& emit, const std::function<void()>& page_ready,
                    const DemoSleep& sleep_fn) {
  set_thread_name("demo-input");
  auto sleep = [&](std::chrono::milliseconds d) {
    if (sleep_fn)
      sleep_fn(d);
    else
      std::this_thread::sleep_for(d);
  };
  auto send = [&](const InputEvent& e) { emit(events::INPUT, serialize_input_event(e)); };
  page_ready();
  for (uint32_t vk : DEMO_KEYS) {
    send(ev::KeyDown{vk, 0, false});
    sleep(100ms);
    send(ev::KeyUp{vk, 0});
  }
  send(ev::MouseMove{400, 400, 0.25, 0.4});
  send(ev::MouseDown{BUTTON_LEFT, std::nullopt});
  send(ev::KeyDown{75, 0, false});
}

}  // namespace purrlin::input
