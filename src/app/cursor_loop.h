// The cursor loop: a thread that looks at the global pointer, lets clicks through the pet window
// except over the cat (and the tail picker's controls), and tells the pet page where the pointer
// is for the cat's gaze and the hover fade.
#pragma once

#include <chrono>
#include <optional>

#include "app/app.h"
#include "window/cursor.h"

namespace purrlin::app {

// What one look at the pointer gives.
struct CursorStep {
  window::WindowCursorInfo info;
  bool ignores_mouse = true;
  bool near_window = false;
};

struct CursorView {
  platform::Rect frame;  // the pet window, device pixels
  double scale = 1;
  platform::Point cursor;  // device pixels
  double inset_top = 0, inset_left = 0, inset_right = 0;
  std::string layout, edge, breed, render_mode, hover_mode;
  double setting_scale = 1;
  bool locked = false, alt = false, ctrl = false, native_drag = false, whole_window = false;
  std::optional<window::TailPickerAreas> picker;
  std::optional<double> banner_height;  // while the update banner is open
};
CursorStep look_at_cursor(const CursorView& v);

// Whether a new report goes to the page: at once when a flag changed, else at most every 30 ms
// inside the window (45 ms outside, 90 ms while a game or heavy application is in front) and only
// after a move of 2 pixels.
struct ReportMemory {
  std::optional<window::WindowCursorInfo> last;
  platform::Point last_cursor;
  std::chrono::steady_clock::time_point at{};
};
bool report_due(const ReportMemory& m, const window::WindowCursorInfo& now, platform::Point cursor,
                std::chrono::steady_clock::time_point t, bool heavy_app = false);

// Decides whether the pet steps back below the application in front and applies a change to the
// window's level. Called every 450 ms by the loop.
void check_fullscreen_yield(App& app, bool always_on_top, bool yield_on_fullscreen);

// Runs until the app quits; started once by setup.
void run_cursor_loop(App& app);

}  // namespace purrlin::app
