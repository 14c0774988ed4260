#include "platform/page_calls.h"

#include "core/json_bounded.h"

namespace purrlin::platform {

namespace {

using Json = nlohmann::json;

struct Op {
  Shell& shell;
  const std::string& me;
  const Json& args;
  const Reply& reply;
  double num(const char* key) const {
    auto it = args.find(key);
    return it != args.end() && it->is_number() ? it->get<double>() : 0.0;
  }
  void done() const { reply.ok_json("null"); }
};

void frame_part(const Op& o, bool position) {
  auto f = o.shell.window_frame(o.me);
  if (!f) return o.reply.error("window not found");
  double k = o.shell.scale_factor(o.me);
  Json j = position ? Json{{"x", f->x}, {"y", f->y}}
                    : Json{{"width", f->width * k}, {"height", f->height * k}};
  o.reply.ok_json(j.dump());
}

void emit_event(const Op& o, bool to_target) {
  std::string target;
  if (to_target) {
    auto it = o.args.find("target");
    if (it == o.args.end() || !it->is_string()) return o.reply.error("missing target");
    target = it->get<std::string>();
  }
  auto ev = o.args.find("event");
  if (ev == o.args.end() || !ev->is_string()) return o.reply.error("missing event");
  auto p = o.args.find("payload");
  o.shell.emit(target, ev->get<std::string>(), p == o.args.end() ? "null" : p->dump());
  o.done();
}

// The operations this shell carries out, by the name after "plugin:"; a granted operation that is
// not here is answered like an unknown command.
struct Builtin {
  std::string_view name;
  void (*run)(const Op&);
};
constexpr Builtin BUILTINS[] = {
    {"event|emit", [](const Op& o) { emit_event(o, false); }},
    {"event|emit_to", [](const Op& o) { emit_event(o, true); }},
    {"window|show", [](const Op& o) { o.shell.show_window(o.me), o.done(); }},
    {"window|hide", [](const Op& o) { o.shell.hide_window(o.me), o.done(); }},
    {"window|close", [](const Op& o) { o.shell.destroy_window(o.me), o.done(); }},
    {"window|set_focus", [](const Op& o) { o.shell.focus_window(o.me), o.done(); }},
    {"window|set_size",
     [](const Op& o) {
       o.shell.set_window_size(o.me, {o.num("width"), o.num("height")}), o.done();
     }},
    {"window|set_position",
     [](const Op& o) {
       o.shell.set_window_position(o.me, {o.num("x"), o.num("y")}), o.done();
     }},
    {"window|set_ignore_cursor_events",
     [](const Op& o) {
       auto it = o.args.find("ignore");
       o.shell.set_click_through(o.me, it != o.args.end() && it->is_boolean() && it->get<bool>());
       o.done();
     }},
    {"window|start_dragging", [](const Op& o) { o.shell.start_dragging(o.me), o.done(); }},
    {"window|is_visible",
     [](const Op& o) { o.reply.ok_json(o.shell.is_window_visible(o.me) ? "true" : "false"); }},
    {"window|scale_factor",
     [](const Op& o) { o.reply.ok_json(Json(o.shell.scale_factor(o.me)).dump()); }},
    {"window|outer_position", [](const Op& o) { frame_part(o, true); }},
    {"window|outer_size", [](const Op& o) { frame_part(o, false); }},
};

// Runs a built-in operation that has passed the guard.
void run_builtin(Shell& shell, Call&& call) {
  const std::string_view op = std::string_view(call.command).substr(BUILTIN_PREFIX.size());
  for (const auto& b : BUILTINS) {
    if (b.name != op) continue;
    Json args = json::parse_value(call.args_json.value_or("{}")).value_or(Json::object());
    if (!args.is_object()) args = Json::object();
    b.run(Op{shell, call.window, args, call.reply});
    return;
  }
  call.reply.error(command_not_found(call.command));
}

}  // namespace

void PageCalls::set_handler(CommandHandler handler) {
  std::lock_guard lock(m_);
  handler_ = std::move(handler);
}

void PageCalls::set_guard(CallGuard guard) {
  std::lock_guard lock(m_);
  guard_ = std::move(guard);
}

void PageCalls::route(Shell& shell, Call&& call) const {
  CommandHandler handler;
  CallGuard guard;
  {
    std::lock_guard lock(m_);
    handler = handler_;
    guard = guard_;
  }
  if (!call.command.starts_with(BUILTIN_PREFIX)) {
    deliver_call(handler, std::move(call));
    return;
  }
  if (guard) {
    if (auto ok = guard(call.window, call.command); !ok) {
      call.reply.error(ok.error());
      return;
    }
  }
  run_builtin(shell, std::move(call));
}

void ShellBase::set_asset_source(AssetSource source) {
  std::lock_guard lock(m_);
  assets_ = std::move(source);
}

AssetSource ShellBase::asset_source() const {
  std::lock_guard lock(m_);
  return assets_;
}

void ShellBase::set_command_handler(CommandHandler handler) {
  calls_.set_handler(std::move(handler));
}

void ShellBase::set_call_guard(CallGuard guard) {
  calls_.set_guard(std::move(guard));
}

void ShellBase::listen(std::string_view event, std::function<void(std::string_view)> fn) {
  std::lock_guard lock(m_);
  listeners_.emplace(std::string(event), std::move(fn));
}

void ShellBase::notify_listeners(std::string_view event, std::string_view payload) const {
  std::vector<std::function<void(std::string_view)>> fns;
  {
    std::lock_guard lock(m_);
    auto [b, e] = listeners_.equal_range(event);
    for (auto it = b; it != e; ++it) fns.push_back(it->second);
  }
  for (auto& f : fns) f(payload);
}

}  // namespace purrlin::platform
