// Conversions between the desktop's top-left coordinates and the window code's bottom-left ones
// (origin at the bottom-left of the primary screen, y upwards).
#pragma once

#include "platform/shell.h"

namespace purrlin::platform {

// A rectangle given top-left becomes bottom-left and back; `primary_height` is the primary
// screen's height in the same units.
inline Rect flip_rect(const Rect& r, double primary_height) {
  return Rect{r.x, primary_height - r.y - r.height, r.width, r.height};
}
inline Point flip_point(const Point& p, double primary_height) {
  return Point{p.x, primary_height - p.y};
}

}  // namespace purrlin::platform
