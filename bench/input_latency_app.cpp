// Latency from an XTest key press to the pet page's __niloDispatchInput call in the running app.
// The test build of the app runs with PURRLIN_INPUT_TRACE set, so each page call is logged with
// the page's clock; this driver presses one key at a time and matches each press to its logged
// keyDown. With the anchor's figures (one evaluate_javascript in a blank web view, measured in the
// same run) it prints the press-to-page figures as ratios to them.
// Usage: bench_input_latency_app APP_LOG [keys [anchor-median-ms anchor-p99-ms]]
//   (bench/input_latency_app.sh runs it)
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

double unix_ms() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Follows the app's log and hands out the page time of each traced call of one kind.
class TraceTail {
 public:
  explicit TraceTail(const char* path) : in_(path) {}
  // The page time of the next traced record containing `kind`, or -1 after `timeout`.
  double next(const std::string& kind, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    std::string line;
    while (std::chrono::steady_clock::now() < end) {
      if (!std::getline(in_, line)) {
        in_.clear();
        std::this_thread::sleep_for(100us);
        continue;
      }
      if (in_.eof()) {  // a line still being written
        partial_ += line;
        in_.clear();
        continue;
      }
      line = partial_ + line;
      partial_.clear();
      auto at = line.find("trace: input {\"at\":");
      if (at == std::string::npos || line.find(kind) == std::string::npos) continue;
      char* rest = nullptr;
      double page = std::strtod(line.c_str() + at + 19, &rest);
      auto p = line.find("\"posted\":", at);
      posted_ = p == std::string::npos ? page : std::strtod(line.c_str() + p + 9, nullptr);
      return page;
    }
    return -1;
  }
  // The app's time of posting the last record returned by next().
  double posted() const { return posted_; }
  void skip_to_end() {
    std::string line;
    while (std::getline(in_, line)) {
    }
    in_.clear();
  }

 private:
  std::ifstream in_;
  std::string partial_;
  double posted_ = 0;
};

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    return std::fprintf(stderr, "usage: %s APP_LOG [keys [anchor-median anchor-p99]]\n", argv[0]),
           2;
  }
  int keys = argc > 2 ? std::atoi(argv[2]) : 2000;
  double anchor_median = argc > 4 ? std::atof(argv[3]) : 0;
  double anchor_p99 = argc > 4 ? std::atof(argv[4]) : 0;
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return std::fprintf(stderr, "no X display\n"), 1;
  TraceTail tail(argv[1]);
  tail.skip_to_end();
  KeyCode kc = XKeysymToKeycode(dpy, XStringToKeysym("a"));
  const std::string down = R"(\"kind\":\"keyDown\",\"vk\":65)";
  const std::string up = R"(\"kind\":\"keyUp\",\"vk\":65)";

  std::vector<double> lat, native, page;
  for (int i = 0; i < keys; ++i) {
    double t0 = unix_ms();
    XTestFakeKeyEvent(dpy, kc, True, 0);
    XFlush(dpy);
    double at = tail.next(down, 2000ms);
    if (at < 0) return std::fprintf(stderr, "key %d: no page call\n", i), 1;
    lat.push_back(at - t0);
    native.push_back(tail.posted() - t0);
    page.push_back(at - tail.posted());
    XTestFakeKeyEvent(dpy, kc, False, 0);
    XFlush(dpy);
    if (tail.next(up, 2000ms) < 0) return std::fprintf(stderr, "key %d: no release\n", i), 1;
  }
  std::printf(
      "app: press to the page's __niloDispatchInput over %d keys: median %.2f ms, p99 %.2f ms, "
      "max %.2f ms (page clock in whole ms)\n",
      keys, percentile(lat, 0.5), percentile(lat, 0.99), *std::max_element(lat.begin(), lat.end()));
  std::printf("  of which press to the app posting the script: median %.2f ms, p99 %.2f ms\n",
              percentile(native, 0.5), percentile(native, 0.99));
  std::printf("  and posting to the page running it: median %.2f ms, p99 %.2f ms\n",
              percentile(page, 0.5), percentile(page, 0.99));
  if (anchor_median > 0 && anchor_p99 > 0) {
    std::printf(
        "anchor, one evaluate_javascript in a blank web view: median %.3f ms, p99 %.3f ms\n"
        "ratio: median %.1f x the anchor's median, p99 %.1f x the anchor's p99\n",
        anchor_median, anchor_p99, percentile(lat, 0.5) / anchor_median,
        percentile(lat, 0.99) / anchor_p99);
  }
  XCloseDisplay(dpy);
  return 0;
}
