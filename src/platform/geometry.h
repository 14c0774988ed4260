// Geometry as the desktop has it: logical points with the origin at the top-left of the primary
// screen; physical positions are device pixels.
#pragma once

namespace purrlin::platform {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};
struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};
struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const Rect&) const = default;
};

}  // namespace purrlin::platform
