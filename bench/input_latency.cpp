// Latency from an XTest key press to the page call of its keyDown, through the desktop platform's
// key and mouse source, the queue and the consumer; then the highest sustained key rate at which no
// record is lost. Needs an X display with XInput2 and XTest (bench/input_latency.sh starts Xvfb).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "input/consumer.h"
#include "input/desktop_source.h"
#include "input/queue.h"
#include "platform/platform.h"

using namespace purrlin::input;
using Clock = std::chrono::steady_clock;

namespace {

// Counts keyDown calls and notes when the last one came.
struct TimingHost : InputHost {
  std::mutex mu;
  std::condition_variable cv;
  uint64_t downs = 0;
  Clock::time_point last;
  bool call_page(std::string_view, std::string_view json) override {
    if (json.find("\"keyDown\"") == std::string_view::npos) return true;
    auto now = Clock::now();
    std::lock_guard lock(mu);
    ++downs;
    last = now;
    cv.notify_all();
    return true;
  }
  void emit(std::string_view, std::string_view, std::string_view) override {}
  bool window_exists(std::string_view) override { return false; }
  void toggle_pause_guard() override {}
  // Waits until `n` keyDowns have arrived; false after the time-out.
  bool wait_for(uint64_t n, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, timeout, [&] { return downs >= n; });
  }
};

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
  int keys = argc > 1 ? std::atoi(argv[1]) : 2000;
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return std::fprintf(stderr, "no X display\n"), 1;
  auto queue = InputQueue::create();
  TimingHost host;
  // The consumer thread is never joined.
  static purrlin::settings::Hotkeys hotkeys;
  static purrlin::input::InputFlags flags;
  std::thread([&] {
    run_input_consumer(queue, host, flags, flags.consumer, hotkeys, nullptr);
  }).detach();
  auto loaded = purrlin::platform::load_platform();
  if (!loaded.fallback_reason.empty()) {
    return std::fprintf(stderr, "%s\n", loaded.fallback_reason.c_str()), 1;
  }
  auto source =
      start_keys_and_mouse(*loaded.platform->input, flags.source, flags.hid, queue->sender());
  if (!source) return std::fprintf(stderr, "%s\n", source.error().c_str()), 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  KeyCode kc = XKeysymToKeycode(dpy, XStringToKeysym("a"));

  std::vector<double> lat;
  for (int i = 0; i < keys; ++i) {
    uint64_t want = host.downs + 1;
    auto t0 = Clock::now();
    XTestFakeKeyEvent(dpy, kc, True, 0);
    XFlush(dpy);
    if (!host.wait_for(want, std::chrono::milliseconds(1000))) {
      std::fprintf(stderr, "key %d lost\n", i);
      return 1;
    }
    lat.push_back(std::chrono::duration<double, std::milli>(host.last - t0).count());
    XTestFakeKeyEvent(dpy, kc, False, 0);
    XFlush(dpy);
  }
  std::printf(
      "press to __niloDispatchInput over %d keys: median %.3f ms, p99 %.3f ms, max %.3f ms\n", keys,
      percentile(lat, 0.5), percentile(lat, 0.99), *std::max_element(lat.begin(), lat.end()));

  // Sustained rate: one second of presses and releases at each rate; the best with nothing lost.
  int best = 0;
  for (int rate : {1000, 5000, 20000, 50000, 100000}) {
    host.wait_for(host.downs, std::chrono::milliseconds(0));
    uint64_t start = host.downs;
    auto gap = std::chrono::nanoseconds(1'000'000'000LL / rate);
    auto begin = Clock::now();
    auto next = begin;
    for (int i = 0; i < rate; ++i) {
      XTestFakeKeyEvent(dpy, kc, True, 0);
      XTestFakeKeyEvent(dpy, kc, False, 0);
      XFlush(dpy);
      next += gap;
      std::this_thread::sleep_until(next);
    }
    XSync(dpy, False);
    double sent_s = std::chrono::duration<double>(Clock::now() - begin).count();
    bool all = host.wait_for(start + rate, std::chrono::milliseconds(3000));
    uint64_t got = host.downs - start;
    int achieved = static_cast<int>(rate / sent_s);
    std::printf("%6d keys asked at %6d/s, sent at %6d/s: %llu delivered\n", rate, rate, achieved,
                static_cast<unsigned long long>(got));
    if (!all) break;
    best = std::max(best, achieved);
  }
  std::printf("highest sustained rate with no record lost: %d keys/s\n", best);
  (*source)->stop();
  XCloseDisplay(dpy);
  return 0;
}
