// The platform in memory: no display, every window operation recorded, calls and events
// delivered directly. Used by tests and by the app when no display is present.
#pragma once

#include <array>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/page_calls.h"
#include "platform/platform.h"

namespace purrlin::platform::headless {

struct WindowRecord {
  WindowConfig config;
  bool visible = false;
  Size size;
  Size min_size;
  Point position;  // physical
  bool keep_above = false;
  bool all_workspaces = false;
  bool skip_taskbar = false;
  bool focusable = true;
  bool click_through = false;
  int raised = 0;   // times brought to the front
  int focused = 0;  // times given the keyboard focus
  bool off_workspace = false;
};

struct EmittedEvent {
  std::string target;  // "" for all windows
  std::string event;
  std::string payload;
};

class HeadlessShell final : public ShellBase {
 public:
  HeadlessShell();

  bool is_main_thread() const override;
  bool post(std::function<void()> job) override;
  int run(std::function<void()> on_ready, std::function<void(RunEvent)> on_event) override;
  void exit(int code) override;

  std::expected<void, std::string> create_window(const WindowConfig& config) override;
  bool has_window(std::string_view label) const override;
  std::vector<std::string> window_labels() const override;
  void show_window(std::string_view label) override;
  void hide_window(std::string_view label) override;
  bool is_window_visible(std::string_view label) const override;
  void destroy_window(std::string_view label) override;
  void focus_window(std::string_view label) override;
  void set_window_size(std::string_view label, Size logical) override;
  void set_min_size(std::string_view label, Size logical) override;
  void set_window_title(std::string_view label, std::string_view title) override;
  void set_window_position(std::string_view label, Point physical) override;
  std::optional<Rect> window_frame(std::string_view label) const override;
  double scale_factor(std::string_view label) const override;
  void set_keep_above(std::string_view label, bool above) override;
  void set_all_workspaces(std::string_view label, bool all) override;
  void set_skip_taskbar(std::string_view label, bool skip) override;
  void set_focusable(std::string_view label, bool focusable) override;
  void set_click_through(std::string_view label, bool on) override;
  void start_dragging(std::string_view label) override;
  void on_window_event(std::string_view label, std::function<void(WindowEvent)> handler) override;
  bool on_active_workspace(std::string_view label) const override;

  void emit(std::string_view label, std::string_view event, std::string_view payload) override;
  void eval(std::string_view label, std::string_view script) override;

  std::expected<void, std::string> create_tray(TrayConfig config) override;
  void set_tray_tooltip(std::string_view id, std::string_view tooltip) override;
  void set_tray_item_label(std::string_view id, std::string_view label) override;
  void set_tray_entry_label(std::string_view id, std::string_view entry,
                            std::string_view label) override;
  void set_tray_submenu(std::string_view id, std::string_view submenu,
                        std::vector<TrayItem> items) override;
  void message_dialog(std::string_view title, std::string_view text,
                      std::string_view button) override;
  std::optional<std::string> read_clipboard() override;
  void write_clipboard(std::string_view text) override;
  void trim_memory(bool deep) override;

  // ---- for tests and the page-less app ----
  // Delivers a page call as the bridge would, on the calling thread: built-in operations pass the
  // guard and act on the calling window's record.
  void deliver(Call call);
  // Serves a path as the app scheme would.
  std::expected<Asset, std::string> fetch(std::string_view path) const;
  std::optional<WindowRecord> window(std::string_view label) const;
  std::vector<EmittedEvent> events() const;
  std::vector<std::pair<std::string, std::string>> scripts() const;  // (label, script)
  std::optional<TrayConfig> tray(std::string_view id) const;
  // The `deep` flag of every trim so far.
  std::vector<bool> trims() const;
  // Every message dialog shown: title, text, button.
  std::vector<std::array<std::string, 3>> dialogs() const;
  // Delivers a window event to the window's handlers, on the calling thread.
  void fire_window_event(std::string_view label, WindowEvent e);
  // Puts a window on another workspace than the one shown, or back.
  void set_off_workspace(std::string_view label, bool off);
  std::vector<TrayItem> tray_submenu(std::string_view id, std::string_view submenu) const;
  // Runs the tray's item handler as a click on a menu item would.
  void pick_tray_item(std::string_view id, std::string_view item);
  // Runs the tray's click handler as the desktop would.
  void click_tray(std::string_view id, Point physical);
  bool running() const;
  // The loop runs and its ready handler has returned: the app's setup is done.
  bool ready() const;

 private:
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::thread::id main_;
  std::deque<std::function<void()>> jobs_;
  bool loop_running_ = false;
  bool ready_ = false;
  bool loop_ended_ = false;
  std::optional<int> exit_code_;
  std::map<std::string, WindowRecord, std::less<>> windows_;
  std::multimap<std::string, std::function<void(WindowEvent)>, std::less<>> window_handlers_;
  std::vector<EmittedEvent> events_;
  std::vector<std::pair<std::string, std::string>> scripts_;
  std::map<std::string, TrayConfig, std::less<>> trays_;
  std::map<std::string, std::vector<TrayItem>, std::less<>> tray_submenus_;
  std::vector<bool> trims_;
  std::vector<std::array<std::string, 3>> dialogs_;
  std::string clipboard_;
};

class HeadlessDesktop final : public Desktop {
 public:
  std::vector<Screen> screens() const override;
  std::optional<Point> cursor() const override;
  std::optional<FrontmostApp> frontmost_app() const override;
  std::optional<uint64_t> idle_ms() const override;
  void on_session_event(std::function<void(SessionEvent)> fn) override;

  // Scripted values.
  void set_screens(std::vector<Screen> s);
  void set_cursor(std::optional<Point> p);
  void set_frontmost(std::optional<FrontmostApp> app);
  void fire(SessionEvent e);

 private:
  mutable std::mutex m_;
  std::vector<Screen> screens_{
      Screen{"0", "headless", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 1, true}};
  std::optional<Point> cursor_;
  std::optional<FrontmostApp> front_;
  std::vector<std::function<void(SessionEvent)>> session_;
};

// Input sources fed by hand: every started keys-and-mouse source receives what is injected.
class HeadlessInput final : public Input {
 public:
  struct Hub;
  HeadlessInput();
  std::unique_ptr<InputSource> open(InputSourceKind kind) override;
  std::optional<uint32_t> buttons_down() const override;
  std::optional<std::pair<int, int>> pointer_space() const override;

  // Delivers a record to every running source, on the calling thread.
  void inject(const RawInput& record);
  void set_buttons_down(std::optional<uint32_t> buttons);
  void set_pointer_space(std::optional<std::pair<int, int>> size);

 private:
  std::shared_ptr<Hub> hub_;
};

std::unique_ptr<Platform> create_platform();

}  // namespace purrlin::platform::headless
