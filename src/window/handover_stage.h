// The hand-over stage: while the pet page plays the cat-change film, the pet window is widened to
// the right as far as its screen allows, and given back when the film ends. Anything that moves
// or resizes the pet, starts a drag or starts fishing ends an open stage first, as cancelled.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <string>
#include <utility>

#include "window/stage_state.h"
#include "window/windows.h"

namespace purrlin::window {

inline constexpr double STAGE_MAX_EXTRA = 470;  // logical points at scale 1

// ---- pure rules ----

// The window's size without the stage in device pixels: a window within 8 pixels of the base size
// keeps its exact size; anything else is the base size.
std::pair<int32_t, int32_t> base_stage_size_px(int32_t width_px, int32_t height_px,
                                               double base_width, double base_height,
                                               double factor);

// The pixels the stage adds to the right of a base width of `base_width_pt` points: at most 470
// points times the scale (clamped to 0.2..1.5), at most the room the screen leaves.
int32_t stage_extra_px(double scale, double factor, double window_width_pt, double base_width_pt,
                       double room_right);

std::string stage_bounds_json(const StageBounds& b);

// ---- operations ----

// What refuses a stage: read when the request gets that far.
struct StageGuards {
  const std::atomic<bool>& dragging;
  const std::atomic<bool>& fishing;
};

// Opens a stage with an id greater than every earlier one (any thread; the window work runs on
// the main thread). Answers the bounds, or the reason for a refusal.
std::expected<StageBounds, std::string> begin_handover_stage(Windows& w, HandoverStage& s,
                                                             uint64_t stage_id,
                                                             const StageGuards& guards);

// Ends the stage `stage_id` when it is the open one and gives the window its base size back; a
// cancelled end tells the page. Runs on the main thread (waiting for it from elsewhere).
std::expected<void, std::string> end_handover_stage_on_main(Windows& w, HandoverStage& s,
                                                            uint64_t stage_id, bool cancelled);

// Ends an open stage as cancelled; nothing without one.
void abort_handover_stage(Windows& w, HandoverStage& s);

// The cat's area width while a stage is open (its base width times `factor`), else `fallback`.
double stage_base_width(HandoverStage& s, double factor, double fallback);

// After the settings were applied: a window left wider than the cat and its bubble room by more
// than 16 pixels, with no stage open, is narrowed back. Any thread.
void restore_base_window_width(Windows& w, HandoverStage& s);

// A change of screen scale ends an open stage as cancelled. Registered once by setup.
void watch_stage_scale(Windows& w, HandoverStage& s);

}  // namespace purrlin::window
