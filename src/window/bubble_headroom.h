// Room for the pet page's speech bubbles: the pet window grows upwards (and sideways for a narrow
// cat) while bubbles show, and the cat's area keeps its place on the screen. The epoch makes
// answers to requests overtaken by a reset or a move stale.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "platform/desktop.h"
#include "window/stage_state.h"
#include "window/windows.h"

namespace purrlin::window {

inline constexpr double MAX_HEADROOM = 220;  // logical points, up or sideways
inline constexpr double MIN_CAT_AREA = 32;   // less room than this for the cat counts as none

struct Insets {
  double top = 0, left = 0, right = 0;
  bool operator==(const Insets&) const = default;
};

// ---- pure rules (logical points, top-left origin) ----

// The insets count only while they leave the cat at least 32 points each way; else none.
Insets checked_insets(const Insets& insets, double width, double height);

// The same on device pixels, in 32-bit integers: negatives count as 0 and sums saturate.
struct PxInsets {
  int32_t top = 0, left = 0, right = 0;
  bool operator==(const PxInsets&) const = default;
};
PxInsets check_insets_px(const PxInsets& insets, int32_t width_px, int32_t height_px);

struct HeadroomFit {
  Insets insets;
  platform::Rect base;                  // the window without insets
  std::optional<platform::Rect> frame;  // the window's new frame, when it changes
};
// Fits the requested room (clamped to 0..220 by the caller) to what the usable area `visible`
// leaves around the cat's area of `frame`, which now carries `current`. The side request is split
// in halves, the rest going where there is room. The cat's area never moves.
HeadroomFit fit_headroom(const platform::Rect& frame, const Insets& current,
                         const std::optional<platform::Rect>& visible, double top, double side);

std::string insets_log_json(const BubbleInsetsLog& log);

// ---- operations ----

// The pet window grows by the requested room, as far as its screen allows. `side_allowed` is false
// while the hand-over stage widens the window. Main thread.
std::expected<BubbleInsetsLog, std::string> apply_bubble_headroom(
    Windows& w, BubbleHeadroom& h, std::optional<uint64_t> expected_epoch, double top, double side,
    bool side_allowed);

// A copy of the last applied insets with the current epoch, marked stale.
BubbleInsetsLog stale_log(BubbleHeadroom& h);

// Forgets the headroom without touching the window (the caller sizes it) and tells the page.
void reset_bubble_headroom(Windows& w, BubbleHeadroom& h);
// Returns the window to its base frame; no event. Main thread.
void collapse_bubble_headroom(Windows& w, BubbleHeadroom& h);
// Takes the room back from the window (waiting for the main thread when called elsewhere) and tells
// the page its headroom is gone: a drag starts, the pet settles at an edge, the scale of its screen
// changed. The hand-over stage drops the room the same way before it widens the window.
void drop_bubble_headroom(Windows& w, BubbleHeadroom& h);
// Whether the window carries any room now.
bool headroom_applied(BubbleHeadroom& h);
// The insets now in use, in logical points, after the 32-point check against the window's size.
Insets headroom_insets(BubbleHeadroom& h, double width, double height);
// The insets now in use, in device pixels, after the 32-point check against the window's size.
PxInsets headroom_px(BubbleHeadroom& h, int32_t width_px, int32_t height_px);
// Applies the stored room again to the window as it is now (after a move) and tells the page
// when the result changed. Any thread.
void sync_bubble_headroom(Windows& w, BubbleHeadroom& h, bool side_allowed);

}  // namespace purrlin::window
