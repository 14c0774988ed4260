// Latency from an XTest key press to the changed pixels on the screen: the composited screen as
// Xvfb keeps it in its -fbdir file, read straight from memory. First it learns how much of the
// region changes by itself within a press's wait (breathing, blinking: the largest change from a
// copy within a press's wait, in most of several rounds); a press counts as shown once the region
// differs from its copy taken just before the press by more than twice that. Presses are spread at
// random within GAP_MS..2*GAP_MS so that they do not fall in step with a frame timer. Usage:
// bench_key_to_screen FB X Y W H [keys [gap-ms]]  (bench/pet_cost.sh runs it)
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

uint32_t be32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The screen file: an X window dump of 32-bit pixels that Xvfb updates in place.
struct ScreenFile {
  const unsigned char* px = nullptr;
  uint32_t bpl = 0;
  int x = 0, y = 0, w = 0, h = 0;

  std::vector<uint32_t> copy() const {
    std::vector<uint32_t> out(size_t(w) * h);
    for (int r = 0; r < h; r++) {
      const auto* row = reinterpret_cast<const uint32_t*>(px + size_t(y + r) * bpl) + x;
      std::copy(row, row + w, out.begin() + ptrdiff_t(r) * w);
    }
    return out;
  }

  // Pixels that differ from `was` by more than a small tolerance in a channel.
  size_t changed(const std::vector<uint32_t>& was) const {
    size_t n = 0;
    for (int r = 0; r < h; r++) {
      const auto* row = reinterpret_cast<const uint32_t*>(px + size_t(y + r) * bpl) + x;
      const uint32_t* old = was.data() + ptrdiff_t(r) * w;
      for (int c = 0; c < w; c++) {
        uint32_t a = row[c], b = old[c];
        if (a == b) continue;
        for (int s = 0; s < 24; s += 8) {
          if (std::abs(int(a >> s & 0xff) - int(b >> s & 0xff)) > 24) {
            n++;
            break;
          }
        }
      }
    }
    return n;
  }
};

bool open_screen(const char* path, ScreenFile& s) {
  int fd = open(path, O_RDONLY);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return false;
  void* m = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (m == MAP_FAILED) return false;
  const auto* d = static_cast<const unsigned char*>(m);
  uint32_t header = be32(d), width = be32(d + 16), height = be32(d + 20);
  uint32_t bpp = be32(d + 44), ncolors = be32(d + 76);
  s.bpl = be32(d + 48);
  s.px = d + header + ncolors * 12;
  if (bpp != 32 || s.x < 0 || s.y < 0 || uint32_t(s.x + s.w) > width ||
      uint32_t(s.y + s.h) > height) {
    std::fprintf(stderr, "the region is off the %ux%u screen (or it is not 32-bit)\n", width,
                 height);
    return false;
  }
  return true;
}

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[size_t(q * double(v.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s FB X Y W H [keys [gap-ms]]\n", argv[0]);
    return 2;
  }
  ScreenFile screen;
  screen.x = std::atoi(argv[2]);
  screen.y = std::atoi(argv[3]);
  screen.w = std::atoi(argv[4]);
  screen.h = std::atoi(argv[5]);
  int keys = argc > 6 ? std::atoi(argv[6]) : 60;
  int gap_ms = argc > 7 ? std::atoi(argv[7]) : 400;
  if (!open_screen(argv[1], screen)) return 1;
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  const auto wait = std::chrono::milliseconds(2 * gap_ms);

  // The region's own change: the third largest of eight rounds, so that an idle act that starts
  // meanwhile does not raise it.
  std::vector<size_t> rounds;
  for (int round = 0; round < 8; round++) {
    auto before = screen.copy();
    size_t most = 0;
    for (auto t0 = Clock::now(); Clock::now() - t0 < wait;) {
      most = std::max(most, screen.changed(before));
      std::this_thread::sleep_for(2ms);
    }
    rounds.push_back(most);
  }
  std::sort(rounds.rbegin(), rounds.rend());
  const size_t idle = rounds[2];
  const size_t area = size_t(screen.w) * screen.h;
  const size_t threshold = std::max<size_t>(2 * idle, area / 400);

  const KeyCode codes[] = {XKeysymToKeycode(dpy, XK_f), XKeysymToKeycode(dpy, XK_j)};
  std::mt19937 rng(50);
  std::uniform_int_distribution<int> spread(gap_ms, 2 * gap_ms);
  std::vector<double> shown;
  int missed = 0;
  for (int i = 0; i < keys; i++) {
    auto before = screen.copy();
    auto pressed = Clock::now();
    XTestFakeKeyEvent(dpy, codes[i % 2], True, 0);
    XFlush(dpy);
    double at = -1;
    while (Clock::now() - pressed < 2s) {
      if (screen.changed(before) > threshold) {
        at = ms_since(pressed);
        break;
      }
      std::this_thread::sleep_for(1ms);
    }
    XTestFakeKeyEvent(dpy, codes[i % 2], False, 0);
    XFlush(dpy);
    if (at < 0)
      missed++;
    else
      shown.push_back(at);
    std::this_thread::sleep_for(std::chrono::milliseconds(spread(rng)));
  }
  XCloseDisplay(dpy);
  if (shown.empty()) {
    std::printf("no press changed the screen (idle change %zu of %zu px)\n", idle, area);
    return 1;
  }
  std::printf(
      "key to screen median %.1f p99 %.1f ms over %zu keys, %d missed (threshold %zu px of %zu, "
      "idle %zu)\n",
      quantile(shown, 0.5), quantile(shown, 0.99), shown.size(), missed, threshold, area, idle);
  return missed > keys / 10 ? 1 : 0;
}
