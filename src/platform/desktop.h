// The desktop around the app: screens, the cursor, the application in front, idle time and the
// session's sleep and lock events.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace purrlin::platform {

struct Screen {
  std::string id;    // stable while the screen is connected
  std::string name;  // as the desktop names it
  Rect frame;        // logical points, origin top-left of the primary screen
  Rect visible;      // the frame without panels and docks
  double scale = 1;  // device pixels per point
  bool primary = false;
};

struct FrontmostApp {
  int32_t pid = 0;
  std::string id;             // the closest thing to a bundle id: the window class
  std::string name;           // the program's name
  bool fullscreen = false;    // its window asks to cover its screen
  std::optional<Rect> frame;  // its window, logical points
};

enum class SessionEvent {
  ScreensSleep,
  ScreensWake,
  SystemSleep,
  SystemWake,
  Locked,
  Unlocked,
  SessionInactive,
  SessionActive,
  WorkspaceChanged,
  ScreensChanged,
  AppActivated
};

// The element that has the keyboard focus, as the desktop's accessibility tree describes it.
struct AccessibleFocus {
  enum class Role { SecureText, Text, ComboBox, Other };
  Role role = Role::Other;
  std::string role_description;     // the role's name in the user's language
  std::vector<std::string> labels;  // description, placeholder, title: in this order
};

// The accessibility tree of the other applications. Used from one thread only.
class Accessibility {
 public:
  virtual ~Accessibility() = default;
  // Whether the tree can be asked at all.
  virtual bool reachable() = 0;
  // The focused element; nothing when none is known or it did not answer in time (80 ms).
  virtual std::optional<AccessibleFocus> focused() = 0;
  // How long the last `focused` spent asking the application, without any wait before it; called
  // on the thread that called `focused`.
  virtual uint64_t asking_ms() const = 0;
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  // The primary screen first.
  virtual std::vector<Screen> screens() const = 0;
  // Logical points, origin top-left of the primary screen.
  virtual std::optional<Point> cursor() const = 0;
  virtual std::optional<FrontmostApp> frontmost_app() const = 0;
  // Milliseconds since the user's last input, when the desktop tells.
  virtual std::optional<uint64_t> idle_ms() const = 0;
  // Whether the topmost window at a point (logical points) is one of this process's, whichever
  // clicks it takes; nothing when the desktop cannot tell.
  virtual std::optional<bool> own_window_at(Point) const { return std::nullopt; }
  // Called on the main thread.
  virtual void on_session_event(std::function<void(SessionEvent)> fn) = 0;
};

}  // namespace purrlin::platform
