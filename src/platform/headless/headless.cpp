#include "platform/headless/headless.h"

#include <cstdlib>

namespace purrlin::platform::headless {

HeadlessShell::HeadlessShell() : main_(std::this_thread::get_id()) {}

bool HeadlessShell::is_main_thread() const {
  std::lock_guard lock(m_);
  return std::this_thread::get_id() == main_;
}

bool HeadlessShell::post(std::function<void()> job) {
  std::lock_guard lock(m_);
  if (loop_ended_) return false;
  jobs_.push_back(std::move(job));
  cv_.notify_one();
  return true;
}

int HeadlessShell::run(std::function<void()> on_ready, std::function<void(RunEvent)> on_event) {
  {
    std::lock_guard lock(m_);
    main_ = std::this_thread::get_id();
    loop_running_ = true;
  }
  if (on_ready) on_ready();
  if (on_event) on_event(RunEvent::Ready);
  {
    std::lock_guard lock(m_);
    ready_ = true;
  }
  int code = 0;
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(m_);
      cv_.wait(lock, [&] { return !jobs_.empty() || exit_code_.has_value(); });
      if (jobs_.empty() && exit_code_) {  // the jobs already queued run first
        code = *exit_code_;
        break;
      }
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
  if (on_event) {
    on_event(RunEvent::ExitRequested);
    on_event(RunEvent::Exit);
  }
  std::lock_guard lock(m_);
  loop_running_ = false;
  loop_ended_ = true;
  jobs_.clear();
  return code;
}

void HeadlessShell::exit(int code) {
  std::lock_guard lock(m_);
  if (!exit_code_) exit_code_ = code;
  cv_.notify_one();
}

bool HeadlessShell::running() const {
  std::lock_guard lock(m_);
  return loop_running_;
}

bool HeadlessShell::ready() const {
  std::lock_guard lock(m_);
  return ready_ && loop_running_;
}

std::expected<void, std::string> HeadlessShell::create_window(const WindowConfig& config) {
  std::lock_guard lock(m_);
  if (windows_.contains(config.label)) {
    return std::unexpected("a window with the label `" + config.label + "` already exists");
  }
  WindowRecord r;
  r.config = config;
  r.visible = config.visible;
  r.size = {config.width, config.height};
  r.position = config.position.value_or(Point{});
  r.keep_above = config.always_on_top;
  r.all_workspaces = config.all_workspaces;
  r.skip_taskbar = config.skip_taskbar;
  r.focusable = config.focusable;
  windows_.emplace(config.label, std::move(r));
  return {};
}

bool HeadlessShell::has_window(std::string_view label) const {
  std::lock_guard lock(m_);
  return windows_.find(label) != windows_.end();
}

std::vector<std::string> HeadlessShell::window_labels() const {
  std::lock_guard lock(m_);
  std::vector<std::string> out;
  out.reserve(windows_.size());
  for (auto& [k, v] : windows_) out.push_back(k);
  return out;
}

namespace {
template <class M, class F>
void with_window(std::mutex& m, M& windows, std::string_view label, F f) {
  std::lock_guard lock(m);
  if (auto it = windows.find(label); it != windows.end()) f(it->second);
}
}  // namespace

void HeadlessShell::show_window(std::string_view label) {
  with_window(m_, windows_, label, [](WindowRecord& w) {
    w.visible = true;
    ++w.raised;
  });
}
void HeadlessShell::hide_window(std::string_view label) {
  with_window(m_, windows_, label, [](WindowRecord& w) { w.visible = false; });
}
bool HeadlessShell::is_window_visible(std::string_view label) const {
  std::lock_guard lock(m_);
  auto it = windows_.find(label);
  return it != windows_.end() && it->second.visible;
}
void HeadlessShell::destroy_window(std::string_view label) {
  std::vector<std::function<void(WindowEvent)>> handlers;
  {
    std::lock_guard lock(m_);
    if (auto it = windows_.find(label); it != windows_.end())
      windows_.erase(it);
    else
      return;
    auto [b, e] = window_handlers_.equal_range(label);
    for (auto it = b; it != e; ++it) handlers.push_back(it->second);
    window_handlers_.erase(b, e);
  }
  for (auto& h : handlers) h(WindowEvent::Destroyed);
}
void HeadlessShell::focus_window(std::string_view label) {
  with_window(m_, windows_, label, [](WindowRecord& w) {
    ++w.raised;
    ++w.focused;
  });
}
void HeadlessShell::set_window_size(std::string_view label, Size logical) {
  with_window(m_, windows_, label, [&](WindowRecord& w) { w.size = logical; });
}
void HeadlessShell::set_min_size(std::string_view label, Size logical) {
  with_window(m_, windows_, label, [&](WindowRecord& w) { w.min_size = logical; });
}
void HeadlessShell::set_window_title(std::string_view label, std::string_view title) {
  with_window(m_, windows_, label, [&](WindowRecord& w) { w.config.title = std::string(title); });
}
void HeadlessShell::set_window_position(std::string_view label, Point physical) {
  with_window(m_, windows_, label, [&](WindowRecord& w) { w.position = physical; });
}
std::optional<Rect> HeadlessShell::window_frame(std::string_view label) const {
  std::lock_guard lock(m_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  auto& w = it->second;
  return Rect{w.position.x, w.position.y, w.size.width, w.size.height};
}
double HeadlessShell::scale_factor(std::string_view) const {
  return 1.0;
}
void HeadlessShell::set_keep_above(std::string_view label, bool above) {
  with_window(m_, windows_, label, [&](WindowRecord& w) { w.keep_above = above; });
}
void HeadlessShell::set_all_workspaces(std::string_view label, bool all) {
  with_window(m_, windows_, label, [&](WindowRecord& w) { w.all_workspaces = all; });
}
void HeadlessShell::set_skip_taskbar(std::string_view label, bool skip) {
  with_window(m_, windows_, label, [&](WindowRecord& w) { w.skip_taskbar = skip; });
}
void HeadlessShell::set_focusable(std::string_view label, bool focusable) {
  with_window(m_, windows_, label, [&](WindowRecord& w) { w.focusable = focusable; });
}
void HeadlessShell::set_click_through(std::string_view label, bool on) {
  with_window(m_, windows_, label, [&](WindowRecord& w) { w.click_through = on; });
}
void HeadlessShell::start_dragging(std::string_view) {}
void HeadlessShell::on_window_event(std::string_view label,
                                    std::function<void(WindowEvent)> handler) {
  std::lock_guard lock(m_);
  window_handlers_.emplace(std::string(label), std::move(handler));
}
void HeadlessShell::fire_window_event(std::string_view label, WindowEvent e) {
  std::vector<std::function<void(WindowEvent)>> handlers;
  {
    std::lock_guard lock(m_);
    auto [b, end] = window_handlers_.equal_range(label);
    for (auto it = b; it != end; ++it) handlers.push_back(it->second);
  }
  for (auto& h : handlers) h(e);
}
bool HeadlessShell::on_active_workspace(std::string_view label) const {
  std::lock_guard lock(m_);
  auto it = windows_.find(label);
  return it != windows_.end() && (it->second.all_workspaces || !it->second.off_workspace);
}
void HeadlessShell::set_off_workspace(std::string_view label, bool off) {
  with_window(m_, windows_, label, [&](WindowRecord& w) { w.off_workspace = off; });
}

void HeadlessShell::emit(std::string_view label, std::string_view event, std::string_view payload) {
  {
    std::lock_guard lock(m_);
    events_.push_back({std::string(label), std::string(event), std::string(payload)});
  }
  notify_listeners(event, payload);
}
void HeadlessShell::eval(std::string_view label, std::string_view script) {
  std::lock_guard lock(m_);
  if (windows_.find(label) == windows_.end()) return;
  scripts_.emplace_back(std::string(label), std::string(script));
}

std::expected<void, std::string> HeadlessShell::create_tray(TrayConfig config) {
  std::lock_guard lock(m_);
  trays_[config.id] = std::move(config);
  return {};
}
void HeadlessShell::set_tray_tooltip(std::string_view id, std::string_view tooltip) {
  std::lock_guard lock(m_);
  if (auto it = trays_.find(id); it != trays_.end()) it->second.tooltip = tooltip;
}
void HeadlessShell::set_tray_item_label(std::string_view id, std::string_view label) {
  std::lock_guard lock(m_);
  if (auto it = trays_.find(id); it != trays_.end()) it->second.item_label = label;
}
void HeadlessShell::set_tray_entry_label(std::string_view id, std::string_view entry,
                                         std::string_view label) {
  std::lock_guard lock(m_);
  auto it = trays_.find(id);
  if (it == trays_.end()) return;
  for (auto* list : {&it->second.items, &it->second.submenus})
    for (auto& t : *list)
      if (t.id == entry) t.label = label;
}
void HeadlessShell::set_tray_submenu(std::string_view id, std::string_view submenu,
                                     std::vector<TrayItem> items) {
  std::lock_guard lock(m_);
  if (!trays_.contains(id)) return;
  tray_submenus_[std::string(id) + "/" + std::string(submenu)] = std::move(items);
}
std::vector<TrayItem> HeadlessShell::tray_submenu(std::string_view id,
                                                  std::string_view submenu) const {
  std::lock_guard lock(m_);
  auto it = tray_submenus_.find(std::string(id) + "/" + std::string(submenu));
  return it == tray_submenus_.end() ? std::vector<TrayItem>{} : it->second;
}
void HeadlessShell::pick_tray_item(std::string_view id, std::string_view item) {
  std::function<void(std::string)> fn;
  {
    std::lock_guard lock(m_);
    if (auto it = trays_.find(id); it != trays_.end()) fn = it->second.on_item;
  }
  if (fn) fn(std::string(item));
}
void HeadlessShell::click_tray(std::string_view id, Point physical) {
  std::function<void(Point)> fn;
  {
    std::lock_guard lock(m_);
    if (auto it = trays_.find(id); it != trays_.end()) fn = it->second.on_click;
  }
  if (fn) fn(physical);
}
void HeadlessShell::message_dialog(std::string_view title, std::string_view text,
                                   std::string_view button) {
  std::lock_guard lock(m_);
  dialogs_.push_back({std::string(title), std::string(text), std::string(button)});
}
std::vector<std::array<std::string, 3>> HeadlessShell::dialogs() const {
  std::lock_guard lock(m_);
  return dialogs_;
}
std::optional<std::string> HeadlessShell::read_clipboard() {
  std::lock_guard lock(m_);
  return clipboard_;
}
void HeadlessShell::write_clipboard(std::string_view text) {
  std::lock_guard lock(m_);
  clipboard_ = text;
}
void HeadlessShell::trim_memory(bool deep) {
  std::lock_guard lock(m_);
  trims_.push_back(deep);
}
std::vector<bool> HeadlessShell::trims() const {
  std::lock_guard lock(m_);
  return trims_;
}

void HeadlessShell::deliver(Call call) {
  route(std::move(call));
}

std::expected<Asset, std::string> HeadlessShell::fetch(std::string_view path) const {
  AssetSource src = asset_source();
  if (!src) return std::unexpected("asset not found: " + std::string(path));
  return src(path);
}

std::optional<WindowRecord> HeadlessShell::window(std::string_view label) const {
  std::lock_guard lock(m_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second;
}
std::vector<EmittedEvent> HeadlessShell::events() const {
  std::lock_guard lock(m_);
  return events_;
}
std::vector<std::pair<std::string, std::string>> HeadlessShell::scripts() const {
  std::lock_guard lock(m_);
  return scripts_;
}
std::optional<TrayConfig> HeadlessShell::tray(std::string_view id) const {
  std::lock_guard lock(m_);
  auto it = trays_.find(id);
  if (it == trays_.end()) return std::nullopt;
  return it->second;
}

// ---- desktop ----

std::vector<Screen> HeadlessDesktop::screens() const {
  std::lock_guard lock(m_);
  return screens_;
}
std::optional<Point> HeadlessDesktop::cursor() const {
  std::lock_guard lock(m_);
  return cursor_;
}
std::optional<FrontmostApp> HeadlessDesktop::frontmost_app() const {
  std::lock_guard lock(m_);
  return front_;
}
std::optional<uint64_t> HeadlessDesktop::idle_ms() const {
  return std::nullopt;
}
void HeadlessDesktop::on_session_event(std::function<void(SessionEvent)> fn) {
  std::lock_guard lock(m_);
  session_.push_back(std::move(fn));
}
void HeadlessDesktop::set_screens(std::vector<Screen> s) {
  std::lock_guard lock(m_);
  screens_ = std::move(s);
}
void HeadlessDesktop::set_cursor(std::optional<Point> p) {
  std::lock_guard lock(m_);
  cursor_ = p;
}
void HeadlessDesktop::set_frontmost(std::optional<FrontmostApp> app) {
  std::lock_guard lock(m_);
  front_ = std::move(app);
}
void HeadlessDesktop::fire(SessionEvent e) {
  std::vector<std::function<void(SessionEvent)>> fns;
  {
    std::lock_guard lock(m_);
    fns = session_;
  }
  for (auto& f : fns) f(e);
}

// ---- input ----

struct HeadlessInput::Hub {
  std::mutex m;
  std::vector<std::pair<const void*, std::function<void(const RawInput&)>>> sinks;
  std::optional<uint32_t> buttons;
  std::optional<std::pair<int, int>> space;
};

namespace {

class MemorySource final : public InputSource {
 public:
  explicit MemorySource(std::shared_ptr<HeadlessInput::Hub> hub) : hub_(std::move(hub)) {}
  ~MemorySource() override { stop(); }
  std::expected<void, std::string> start(std::function<void(const RawInput&)> sink) override {
    std::lock_guard lock(hub_->m);
    if (!running_) hub_->sinks.emplace_back(this, std::move(sink));
    running_ = true;
    return {};
  }
  void stop() override {
    std::lock_guard lock(hub_->m);
    std::erase_if(hub_->sinks, [this](auto& s) { return s.first == this; });
    running_ = false;
  }
  bool running() const override {
    std::lock_guard lock(hub_->m);
    return running_;
  }

 private:
  std::shared_ptr<HeadlessInput::Hub> hub_;
  bool running_ = false;
};

}  // namespace

HeadlessInput::HeadlessInput() : hub_(std::make_shared<Hub>()) {}

std::unique_ptr<InputSource> HeadlessInput::open(InputSourceKind kind) {
  if (kind != InputSourceKind::KeysAndMouse) return nullptr;
  return std::make_unique<MemorySource>(hub_);
}
std::optional<uint32_t> HeadlessInput::buttons_down() const {
  std::lock_guard lock(hub_->m);
  return hub_->buttons;
}
std::optional<std::pair<int, int>> HeadlessInput::pointer_space() const {
  std::lock_guard lock(hub_->m);
  return hub_->space;
}
void HeadlessInput::inject(const RawInput& record) {
  std::vector<std::function<void(const RawInput&)>> sinks;
  {
    std::lock_guard lock(hub_->m);
    for (auto& [k, fn] : hub_->sinks) sinks.push_back(fn);
  }
  for (auto& fn : sinks) fn(record);
}
void HeadlessInput::set_buttons_down(std::optional<uint32_t> buttons) {
  std::lock_guard lock(hub_->m);
  hub_->buttons = buttons;
}
void HeadlessInput::set_pointer_space(std::optional<std::pair<int, int>> size) {
  std::lock_guard lock(hub_->m);
  hub_->space = size;
}

std::unique_ptr<Platform> create_platform() {
  auto p = std::make_unique<Platform>();
  p->name = "headless";
  p->shell = std::make_unique<HeadlessShell>();
  p->desktop = std::make_unique<HeadlessDesktop>();
  p->input = std::make_unique<HeadlessInput>();
  return p;
}

}  // namespace purrlin::platform::headless
