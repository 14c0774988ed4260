#include "agent/hook_bridge.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <variant>

#include "core/loopback.h"
#include "core/ports.h"
#include "core/text.h"

namespace purrlin::agent {

HookOptions parse_hook_options(std::span<const std::string> args) {
  HookOptions o;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--hook") continue;
    bool has_value = i + 1 < args.size();
    std::optional<std::string>* slot = nullptr;
    if (a == "--source") slot = &o.source;
    if (a == "--session") slot = &o.session;
    if (a == "--event" || a == "--status") slot = &o.event;
    if (a == "--text" || a == "--message") slot = &o.text;
    if (has_value && slot) {
      *slot = args[++i];
      continue;
    }
    if (has_value && a == "--port") {
      auto parsed = parse_port_u16(args[++i]);
      o.port = std::holds_alternative<uint16_t>(parsed)
                   ? std::optional<uint16_t>(std::get<uint16_t>(parsed))
                   : std::nullopt;
      continue;
    }
    if (text::trim(a).starts_with('{')) o.json_argument = a;
  }
  return o;
}

namespace {

json::Node empty_object() {
  json::Node n;
  n.kind = json::Node::Kind::Object;
  return n;
}

json::Node parse_or_empty(std::string_view text) {
  auto parsed = json::parse_strict(text);
  return parsed ? std::move(*parsed) : empty_object();
}

// Whether `text` starts with a whole JSON object or array (white space before it allowed).
bool holds_whole_container(std::string_view text) {
  size_t depth = 0;
  bool in_string = false, escaped = false, started = false;
  for (char c : text) {
    if (!started) {
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
      if (c != '{' && c != '[') return false;  // a bare value ends with the input
      started = true;
    }
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    if (c == '{' || c == '[') ++depth;
    if ((c == '}' || c == ']') && --depth == 0) return true;
  }
  return false;
}

// Up to `limit` bytes, until a whole object or array has come or the deadline passes; a read
// error ends the reading and keeps what came before it.
std::string read_payload(int fd, size_t limit) {
  const auto deadline = std::chrono::steady_clock::now() + HOOK_STDIN_DEADLINE;
  std::string out;
  char chunk[16 * 1024];  // the string grows as bytes come: a payload is small, the cap is not
  while (out.size() < limit) {
    long n = net::read_by(fd, chunk, std::min(sizeof chunk, limit - out.size()), deadline);
    if (n <= 0) break;
    out.append(chunk, static_cast<size_t>(n));
    if (holds_whole_container(out)) break;
  }
  return out;
}

}  // namespace

json::Node read_hook_payload(const HookOptions& options, int stdin_fd) {
  if (options.json_argument) return parse_or_empty(*options.json_argument);
  if (options.event || ::isatty(stdin_fd)) return empty_object();
  return parse_or_empty(read_payload(stdin_fd, MAX_HOOK_STDIN));
}

std::string_view hook_reply_text(const std::optional<std::string>& source,
                                 const json::Node& payload) {
  auto string_member_is = [&](std::string_view key, std::string_view want) {
    const json::Node* v = payload.is_object() ? payload.find(key) : nullptr;
    return v && v->is_string() && v->s == want;
  };
  bool antigravity = source && text::iequals_ascii(*source, "antigravity");
  if (string_member_is("hookEventName", "PreToolUse")) {
    if (antigravity || (!source && payload.is_object() && payload.find("toolCall")))
      return LEGACY_HOOK_REPLY;
    if (!source) return EMPTY_REPLY;
  }
  if (source && text::iequals_ascii(*source, "cursor") &&
      string_member_is("hook_event_name", "beforeSubmitPrompt"))
    return CONTINUE_REPLY;
  return EMPTY_REPLY;
}

void send_agent_event(uint16_t port, const json::Value& event_json) {
  if (port == 0) port = DEFAULT_MCP_PORT;
  net::post_json_loopback(port, "/agent/event", json::write_compact(event_json));
}

AgentEventSink mcp_event_sink(BridgeSettingsLoader load) {
  return [load = std::move(load)](const AgentCompanionEvent& e) {
    send_agent_event(load().mcp_port, agent_event_to_json(e));
  };
}

int run_hook_bridge(std::span<const std::string> args, const BridgeSettingsLoader& load,
                    int stdin_fd, int stdout_fd) {
  HookOptions options = parse_hook_options(args);
  json::Node payload = read_hook_payload(options, stdin_fd);
  BridgeSettings settings = load();
  if (settings.mcp_enabled) {
    uint16_t port = options.port.value_or(settings.mcp_port);
    HookHints hints{options.source, options.session, options.event, options.text};
    if (auto event = agent_event_from_hook(payload, hints))
      send_agent_event(port, agent_event_to_json(*event));
  }
  std::string reply(hook_reply_text(options.source, payload));
  reply += '\n';
  net::write_all(stdout_fd, reply);
  return 0;
}

}  // namespace purrlin::agent
