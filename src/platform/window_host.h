// The shell's native windows, each holding one web view, by label.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"

namespace purrlin::platform {

// How a window is made. Defaults are the shell's: an ordinary framed, opaque 800 x 600 window.
struct WindowConfig {
  std::string label;
  std::string url = "index.html";  // a path of the app scheme
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<Point> position;  // physical outer position; unset lets the desktop choose
  bool visible = true;
  bool focus_on_create = true;
  bool focusable = true;
  bool resizable = true;
  bool decorations = true;
  bool transparent = false;
  bool shadow = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool all_workspaces = false;
  // The page's console messages (its frames' too) go to the app's standard output.
  bool log_console = false;
};

enum class WindowEvent {
  Moved,
  Resized,
  Focused,
  Unfocused,
  CloseRequested,
  Destroyed,
  ScaleChanged  // the window's device pixels per point changed (it went to another screen)
};

// Any thread: off the main thread changes are posted, queries wait up to 500 ms.
class WindowHost {
 public:
  virtual ~WindowHost() = default;

  virtual std::expected<void, std::string> create_window(const WindowConfig& config) = 0;
  virtual bool has_window(std::string_view label) const = 0;
  virtual std::vector<std::string> window_labels() const = 0;
  virtual void show_window(std::string_view label) = 0;
  virtual void hide_window(std::string_view label) = 0;
  virtual bool is_window_visible(std::string_view label) const = 0;
  virtual void destroy_window(std::string_view label) = 0;
  virtual void focus_window(std::string_view label) = 0;
  virtual void set_window_size(std::string_view label, Size logical) = 0;
  virtual void set_min_size(std::string_view label, Size logical) = 0;
  virtual void set_window_title(std::string_view label, std::string_view title) = 0;
  virtual void set_window_position(std::string_view label, Point physical) = 0;
  virtual std::optional<Rect> window_frame(std::string_view label) const = 0;  // physical outer
  virtual double scale_factor(std::string_view label) const = 0;
  virtual void set_keep_above(std::string_view label, bool above) = 0;
  virtual void set_all_workspaces(std::string_view label, bool all) = 0;
  virtual void set_skip_taskbar(std::string_view label, bool skip) = 0;
  virtual void set_focusable(std::string_view label, bool focusable) = 0;
  // Clicks pass through to what lies below when on (an empty input shape).
  virtual void set_click_through(std::string_view label, bool on) = 0;
  virtual void start_dragging(std::string_view label) = 0;
  virtual void on_window_event(std::string_view label,
                               std::function<void(WindowEvent)> handler) = 0;
  // Whether the window is shown on the workspace the user is looking at (or on all of them).
  virtual bool on_active_workspace(std::string_view label) const = 0;
};

}  // namespace purrlin::platform
