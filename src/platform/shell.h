// The web-view application shell: event loop, main-thread posts, windows with web views, the
// bridge between pages and native code, events, page globals, tray, dialogs, clipboard.
//
// Geometry here is the desktop's own: logical points with the origin at the top-left of the
// primary screen; physical positions are device pixels.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Answers one page call exactly once. Copies share the call: the first answer wins, later ones are
// dropped. May be used from any thread.
class Reply {
 public:
  struct Sink {
    virtual ~Sink() = default;
    // ok: `body` is compact JSON (or raw bytes when `raw`); not ok: `body` is the error text.
    virtual void answer(bool ok, std::string body, bool raw) = 0;
  };
  Reply() = default;
  explicit Reply(std::shared_ptr<Sink> sink);
  void ok_json(std::string json) const;
  void ok_bytes(std::string bytes) const;
  void error(std::string text) const;
  bool answered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// One call of a named command by a page.
struct Call {
  std::string window;   // label of the calling window ("" when the caller is not a window)
  std::string command;  // compared byte for byte by the dispatcher
  // Normally the JSON text of the argument object; for a raw body the bytes and the headers.
  std::optional<std::string> args_json;
  std::optional<std::string> body;
  std::map<std::string, std::string> headers;  // lower-case names
  Reply reply;
};

// Returns false when the name is no command; the shell then answers "Command <name> not found".
using CommandHandler = std::function<bool(Call&&)>;

// Whether a window's page may call a built-in operation, by its full name
// ("plugin:window|show"); the error is the text the page's call is rejected with.
using CallGuard =
    std::function<std::expected<void, std::string>(std::string_view window, std::string_view name)>;

// One file of the pages, as the app scheme serves it.
struct Asset {
  std::string bytes;
  std::string content_type;
};
// Looks up the path of a request URL (query and fragment left off, not yet percent-decoded); an
// error is the text the page's request fails with.
using AssetSource = std::function<std::expected<Asset, std::string>(std::string_view path)>;

enum class RunEvent { Ready, ExitRequested, Exit, Reopen };

// One entry of the tray's menu; with `checked` set it is a check item.
struct TrayItem {
  std::string id;
  std::string label;
  std::optional<bool> checked;
};

struct TrayConfig {
  std::string id;
  std::string png;  // icon bytes
  std::string tooltip;
  // Trays whose clicks always open a menu get one item with this label that does what a click on
  // the icon does.
  std::string item_label;
  std::function<void(Point /*click, physical*/)> on_click;
  // Items after the click item, then submenus (id and title) whose items the app sets later.
  std::vector<TrayItem> items;
  std::vector<TrayItem> submenus;
  std::function<void(std::string /*item id*/)> on_item;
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

class Shell {
 public:
  virtual ~Shell() = default;

  // ---- event loop ----
  virtual bool is_main_thread() const = 0;
  // Queues `job` to run on the main thread in posting order; false when the loop is gone.
  virtual bool post(std::function<void()> job) = 0;
  // The same for a job that must not wait behind drawing and other queued work (the pages' input
  // calls): it runs before them, in posting order among its own kind.
  virtual bool post_urgent(std::function<void()> job) { return post(std::move(job)); }
  // Runs the loop on the calling thread, which becomes the main thread. `on_ready` runs once the
  // loop is ready (before any posted job); run events go to `on_event`. Returns the exit code.
  virtual int run(std::function<void()> on_ready, std::function<void(RunEvent)> on_event) = 0;
  // Asks the loop to end with `code` (ExitRequested, then Exit are delivered first). Any thread.
  virtual void exit(int code) = 0;

  // ---- pages ----
  virtual void set_asset_source(AssetSource source) = 0;
  virtual void set_command_handler(CommandHandler handler) = 0;
  // Decides which built-in operations a window's page may call (see platform/page_calls.h);
  // unset, every page may call all of them. The program's own commands are never filtered.
  virtual void set_call_guard(CallGuard guard) = 0;

  // ---- windows (any thread: off the main thread changes are posted, queries wait up to 500 ms)
  // ----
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

  // ---- events and page globals (any thread) ----
  // To one window, or to every window when `label` is empty; the payload is JSON text ("null"
  // when there is none). Native listeners of the event run too.
  virtual void emit(std::string_view label, std::string_view event, std::string_view payload) = 0;
  // Native listeners of events emitted by pages or by emit(); they receive the payload text.
  virtual void listen(std::string_view event, std::function<void(std::string_view)> fn) = 0;
  // Runs script in a window's page, without waiting for its result.
  virtual void eval(std::string_view label, std::string_view script) = 0;

  // ---- tray, dialogs, clipboard ----
  virtual std::expected<void, std::string> create_tray(TrayConfig config) = 0;
  virtual void set_tray_tooltip(std::string_view id, std::string_view tooltip) = 0;
  virtual void set_tray_item_label(std::string_view id, std::string_view label) = 0;
  // Replaces the items of a submenu the tray was created with.
  virtual void set_tray_submenu(std::string_view id, std::string_view submenu,
                                std::vector<TrayItem> items) = 0;
  // A modal message with one button; returns at once, the dialog runs on the main thread.
  virtual void message_dialog(std::string_view title, std::string_view text,
                              std::string_view button) = 0;
  virtual std::optional<std::string> read_clipboard() = 0;
  virtual void write_clipboard(std::string_view text) = 0;
  // Lets the web views give back cached memory; `deep` also drops their disk cache.
  virtual void trim_memory(bool deep) = 0;
};

// The text the shell answers a call with when the handler does not know the name.
std::string command_not_found(std::string_view command);

// Hands a page call to the handler; a name it does not know is answered with the not-found text.
void deliver_call(const CommandHandler& handler, Call&& call);

}  // namespace purrlin::platform
