// Where the pet window stands: the geometry of screens, displays and the pet's frame.
//
// The rules here work in "flipped" logical points: origin at the bottom-left of the primary screen,
// y growing upwards, the form the saved `macOriginX` / `macOriginY` keep. The desktop reports
// top-left coordinates; `to_flipped` and `from_flipped` turn one into the other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.h"

namespace purrlin::window {

using platform::Point;
using platform::Rect;

struct ScreenFrames {
  Rect frame;
  Rect visibleFrame;
  double scale = 1;
};

struct DisplayInfo {
  std::string id;
  std::string name;
  Rect visibleFrame;
};

inline constexpr double CORNER_INSET_RIGHT = 28;
inline constexpr double CORNER_INSET_BOTTOM = 16;
inline constexpr double DEFAULT_PET_WIDTH = 420;
inline constexpr double DEFAULT_PET_HEIGHT = 440;

// ---- the two coordinate forms ----
// The primary screen's frame in the desktop's top-left form (the first screen).
struct Flip {
  double left = 0;
  double bottom = 0;  // the primary screen's bottom edge, top-left form
};
Flip flip_of(const std::vector<platform::Screen>& screens);
Rect to_flipped(const Rect& r, const Flip& f);
Rect from_flipped(const Rect& r, const Flip& f);
std::vector<ScreenFrames> screen_frames(const std::vector<platform::Screen>& screens);
std::vector<DisplayInfo> list_displays(const std::vector<platform::Screen>& screens);

// ---- pure rules ----
// The display with `id`; else the first one; nothing only for an empty list.
std::optional<DisplayInfo> find_display(const std::vector<DisplayInfo>& displays,
                                        const std::optional<std::string>& id);
// The home corner: 28 points from the right edge of the usable area `vf`, 16 above its bottom.
Point display_corner_origin(const Rect& vf, double w, double h);
// Keeps enough of the window on a screen (45 % of each side, at least 48 points); a window far
// from every screen goes to the primary screen's home corner.
Rect clamp_to_screens(const Rect& rect, const std::vector<ScreenFrames>& screens);
// The screen under a point: the first frame holding it (half-open, then closed bounds), else the
// one whose centre is nearest.
std::optional<ScreenFrames> screen_at_point(const std::vector<ScreenFrames>& screens, double x,
                                            double y);
// The frame after a resize to (nw, nh): a pet peeking from an edge keeps that edge and its
// vertical centre; otherwise it keeps its right and bottom edges. Then kept on screen.
Rect anchored_frame(const Rect& frame, std::string_view edge,
                    const std::vector<ScreenFrames>& screens, double nw, double nh);

// Half away from zero, saturating at the 32-bit bounds, NaN giving 0.
int32_t round_i32(double v);

}  // namespace purrlin::window
