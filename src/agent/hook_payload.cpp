#include "agent/hook_payload.h"

#include <algorithm>
#include <span>

#include "core/clock.h"
#include "core/text.h"

namespace purrlin::agent {

namespace {

using json::Node;
using Names = std::span<const std::string_view>;

const Node EMPTY_OBJECT = [] {
  Node n;
  n.kind = Node::Kind::Object;
  return n;
}();

const Node* member(const Node* n, std::string_view key) {
  return n && n->is_object() ? n->find(key) : nullptr;
}

// The value of the first of `keys` that is present, whatever it holds.
const Node* first_present(const Node& n, Names keys) {
  for (auto k : keys)
    if (const Node* v = n.find(k)) return v;
  return nullptr;
}

std::string string_or_empty(const Node* v) {
  return v && v->is_string() ? v->s : std::string();
}

bool contains_any(std::string_view hay, Names needles) {
  return std::any_of(needles.begin(), needles.end(),
                     [&](std::string_view n) { return hay.find(n) != std::string_view::npos; });
}
bool is_one_of(std::string_view word, Names words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// ---- source detection ----

constexpr std::string_view CODEX_TYPES[] = {"agent-turn-complete", "approval-requested",
                                            "approval-required", "turn-aborted",
                                            "agent-turn-aborted"};

struct SourceRule {
  Names path_needles;
  std::string_view key = {};  // the payload having this key also matches
  bool codex_type = false;    // the payload's "type" names a Codex notification
  std::string_view source;
};

constexpr std::string_view P_DOUBAO[] = {"doubao"};
constexpr std::string_view P_WORKBUDDY[] = {"workbuddy", "codebuddy"};
constexpr std::string_view P_DEEPSEEK[] = {"deepseek", "/.dsh/", "\\.dsh\\"};
constexpr std::string_view P_CODEX[] = {"codex"};
constexpr std::string_view P_QWEN[] = {"qwen"};
constexpr std::string_view P_COPILOT[] = {"copilot"};
constexpr std::string_view P_ANTIGRAVITY[] = {"antigravity"};
constexpr std::string_view P_GEMINI[] = {"gemini"};
constexpr std::string_view P_WINDSURF[] = {"windsurf", "codeium"};
constexpr std::string_view P_CURSOR[] = {"cursor"};
constexpr std::string_view P_CLAUDE[] = {"claude"};

constexpr SourceRule SOURCE_RULES[] = {
    {P_DOUBAO, {}, false, "豆包工作版"},
    {P_WORKBUDDY, {}, false, "WorkBuddy"},
    {P_DEEPSEEK, {}, false, "DeepSeek"},
    {P_CODEX, {}, false, "Codex"},
    {{}, {}, true, "Codex"},
    {P_QWEN, {}, false, "千问"},
    {P_COPILOT, {}, false, "Copilot"},
    {P_ANTIGRAVITY, "hookEventName", false, "Antigravity"},
    {P_GEMINI, {}, false, "Gemini"},
    {P_WINDSURF, "agent_action_name", false, "Windsurf"},
    {P_CURSOR, {}, false, "Cursor"},
    {P_CLAUDE, "hook_event_name", false, "Claude"},
};

constexpr std::string_view TRANSCRIPT_KEYS[] = {"transcriptPath", "transcript_path"};

std::string detect_source(const Node& p) {
  std::string path = text::ascii_lower(string_or_empty(first_present(p, TRANSCRIPT_KEYS)));
  const Node* type = p.find("type");
  bool codex_type = false;
  if (type && type->is_string())
    for (auto t : CODEX_TYPES) codex_type = codex_type || text::iequals_ascii(type->s, t);
  for (const auto& rule : SOURCE_RULES) {
    if ((rule.codex_type && codex_type) || contains_any(path, rule.path_needles) ||
        (!rule.key.empty() && p.find(rule.key)))
      return std::string(rule.source);
  }
  return "AI";
}

constexpr std::string_view SESSION_KEYS[] = {"session",        "sessionName",   "session_name",
                                             "session_id",     "sessionId",     "thread_id",
                                             "threadId",       "thread-id",     "conversation_id",
                                             "conversationId", "trajectory_id", "trajectoryId"};

// ---- what every result shares ----

// A payload's own time counts only while it is plausible: not ahead of this clock and at most this
// old (a stamp in seconds, or some other unit, would otherwise order a session wrongly for good).
constexpr uint64_t PAYLOAD_TIME_MAX_AGE_MS = 10ULL * 60 * 1000;

// When the event was made: the payload's "ts" (milliseconds since the epoch) where it carries a
// plausible one, else now. Fire-and-forget plug-ins post without waiting, so two posts of one
// session may arrive swapped; their own times keep the older from replacing the newer.
uint64_t event_time(const Node& p) {
  uint64_t now = clock::unix_time_ms();
  const Node* t = p.find("ts");
  std::optional<uint64_t> claimed;
  if (t && t->kind == Node::Kind::UInt) claimed = t->u;
  if (t && t->kind == Node::Kind::Int && t->i > 0) claimed = static_cast<uint64_t>(t->i);
  if (!claimed || *claimed == 0 || *claimed > now || now - *claimed > PAYLOAD_TIME_MAX_AGE_MS)
    return now;
  return *claimed;
}

struct Common {
  std::string source;
  std::optional<std::string> session;
  std::optional<std::string> text;  // T
  std::optional<uint64_t> ttl;      // L
  std::optional<bool> sound;        // S
  std::optional<bool> auto_type;    // Y
  bool has_event_name = false;
  uint64_t ts = 0;
  const Node& payload;
};

Common read_common(const Node& p, const HookHints& h) {
  Common c{.payload = p};
  std::optional<std::string> src;
  if (h.source) src = clip_text(*h.source, SOURCE_MAX);
  if (!src)
    if (const Node* s = p.find("source"); s && s->is_string()) src = clip_text(s->s, SOURCE_MAX);
  c.source = src ? *src : detect_source(p);

  if (h.session) c.session = clip_text(*h.session, SESSION_MAX);
  if (!c.session)
    if (const Node* s = first_present(p, SESSION_KEYS); s && s->is_string())
      c.session = clip_text(s->s, SESSION_MAX);

  if (h.text) {
    c.text = clip_text(*h.text, TEXT_MAX);
  } else if (const Node* t = p.find("text"); t && t->is_string()) {
    c.text = clip_text(t->s, TEXT_MAX);
  } else if (const Node* m = p.find("message"); m && m->is_string()) {
    c.text = clip_text(m->s, TEXT_MAX);
  }

  if (const Node* s = p.find("sound"); s && s->kind == Node::Kind::Bool) c.sound = s->b;
  if (const Node* y = p.find("autoType"); y && y->kind == Node::Kind::Bool) c.auto_type = y->b;
  if (const Node* l = p.find("ttlMs")) {
    if (l->kind == Node::Kind::UInt) c.ttl = std::clamp(l->u, TTL_MIN_MS, TTL_MAX_MS);
    if (l->kind == Node::Kind::Int && l->i >= 0)
      c.ttl = std::clamp(static_cast<uint64_t>(l->i), TTL_MIN_MS, TTL_MAX_MS);
  }
  c.has_event_name =
      p.find("hookEventName") || p.find("hook_event_name") || p.find("agent_action_name");
  c.ts = event_time(p);
  return c;
}

AgentCompanionEvent base(const Common& c, std::string_view kind) {
  AgentCompanionEvent e;
  e.kind = kind;
  e.source = c.source;
  e.session = c.session;
  e.ts = c.ts;
  return e;
}

// A status event: `text` absent in the row means no text at all.
AgentCompanionEvent status_event(const Common& c, std::string_view status,
                                 std::optional<std::string> text, std::optional<std::string> tool,
                                 uint64_t ttl, std::optional<bool> auto_type,
                                 std::optional<bool> sound) {
  AgentCompanionEvent e = base(c, "status");
  e.status = status;
  e.text = std::move(text);
  e.tool = std::move(tool);
  e.ttlMs = ttl;
  e.autoType = auto_type;
  e.sound = sound;
  return e;
}

std::string or_default(const std::optional<std::string>& t, std::string_view fallback) {
  return t ? *t : std::string(fallback);
}

// ---- branch 2: a status word ----

struct StatusDefaults {
  std::string_view status;
  std::string_view text;  // empty: none
  uint64_t ttl;
  bool sound;
  bool auto_type;
};
constexpr StatusDefaults STATUS_DEFAULTS[] = {
    {"working", "写代码中…", 180000, false, true},    {"thinking", "思考中…", 180000, false, false},
    {"waiting", "等你确认操作", 180000, true, false}, {"done", "任务完成！", 6500, true, false},
    {"error", "任务出错了", 8500, true, false},       {"idle", "", 1500, false, false},
};

// ---- branch 4: event names ----

constexpr std::string_view N_SESSION_START[] = {"sessionstart", "session_start"};
constexpr std::string_view N_SESSION_END[] = {"sessionend", "session_end", "interrupt",
                                              "turn_aborted", "turnaborted"};
constexpr std::string_view N_TURN_START[] = {"turn/start", "step/start"};
constexpr std::string_view N_PROMPT[] = {"preinvocation",       "userpromptsubmit",
                                         "userpromptsubmitted", "beforesubmitprompt",
                                         "pre_user_prompt",     "beforeagent"};
constexpr std::string_view N_WRITE_CODE[] = {"pre_write_code", "post_write_code"};
constexpr std::string_view N_RUN_COMMAND[] = {"pre_run_command", "post_run_command"};
constexpr std::string_view N_READ_CODE[] = {"pre_read_code", "post_read_code"};
constexpr std::string_view N_POST_TOOL[] = {"posttooluse", "aftertool"};
constexpr std::string_view N_PRE_TOOL[] = {
    "pretooluse", "postinvocation",   "beforeshellexecution", "afterfileedit", "subagentstart",
    "tool/call",  "pre_mcp_tool_use", "post_mcp_tool_use",    "beforetool"};
constexpr std::string_view N_TOOL_RESULT[] = {"tool/result"};
constexpr std::string_view N_TOOL_FAILURE[] = {"posttoolusefailure", "erroroccurred"};
constexpr std::string_view N_PERMISSION[] = {"permissionrequest", "approval/asked",
                                             "approval/request"};
constexpr std::string_view N_NOTIFICATION[] = {"notification"};
constexpr std::string_view N_STOP[] = {
    "stop",          "agentstop",     "subagentstop", "afteragent",
    "taskcompleted", "turn_complete", "turn/end",     "post_cascade_response"};

// Rows whose result depends on nothing but the name.
struct FixedRow {
  Names names;
  std::string_view status;
  std::string_view text;  // default text; empty: the row shows no text
  std::string_view tool;  // fixed tool; empty: none
  uint64_t ttl;
  bool ttl_fixed;                 // the payload's life time is not read
  std::optional<bool> auto_type;  // default when the payload has none
  bool read_auto_type;            // the payload's flag counts
};
constexpr FixedRow FIXED_ROWS[] = {
    {N_SESSION_START, "idle", "已连接，待命中", "", 3200, false, false, false},
    {N_SESSION_END, "idle", "", "", 1000, true, false, false},
    {N_TURN_START, "thinking", "思考分析中…", "", 180000, false, std::nullopt, true},
    {N_PROMPT, "thinking", "思考中…", "", 180000, false, std::nullopt, true},
    {N_WRITE_CODE, "working", "写代码中…", "write_code", 180000, false, true, true},
    {N_RUN_COMMAND, "working", "运行命令中…", "run_command", 180000, false, true, true},
    {N_READ_CODE, "working", "阅读代码中…", "read_code", 180000, false, true, true},
};

constexpr std::string_view ASK_PROMPT_TYPES[] = {"permission_prompt", "elicitation_dialog",
                                                 "approval", "approval_prompt"};
constexpr std::string_view CANCEL_REASONS[] = {"user_canceled", "aborted", "canceled", "cancelled"};
constexpr std::string_view ERROR_REASONS[] = {"error", "failed", "max-tokens"};
constexpr std::string_view TOOLISH_SOURCES[] = {"cursor", "antigravity", "copilot"};

constexpr std::string_view EVENT_NAME_KEYS[] = {"hookEventName", "hook_event_name",
                                                "agent_action_name", "event", "type"};
constexpr std::string_view REASON_KEYS[] = {"terminationReason", "termination_reason", "reason",
                                            "status"};
constexpr std::string_view NOTIFICATION_TYPE_KEYS[] = {"notification_type", "notificationType"};

std::string tool_name_of(const Node& p) {
  const Node* call = p.find("toolCall");
  const Node* info = p.find("tool_info");
  const Node* data = p.find("data");
  const Node* candidates[] = {
      member(call, "name"), p.find("tool_name"),           p.find("toolName"),
      p.find("tool"),       member(info, "mcp_tool_name"), member(info, "tool_name"),
      member(data, "name"), member(data, "toolName")};
  for (const Node* c : candidates)
    if (c) return string_or_empty(c);
  return {};
}

std::string error_text_of(const Node& p) {
  const Node* data = p.find("data");
  const Node* err = member(data, "error");
  for (const Node* c : {p.find("error"), err, member(err, "message")})
    if (c && c->is_string()) return std::string(text::trim(c->s));
  return {};
}

std::string reason_of(const Node& p) {
  if (const Node* r = first_present(p, REASON_KEYS))
    return std::string(text::trim(string_or_empty(r)));
  const Node* reason = member(p.find("data"), "reason");
  if (const Node* kind = member(reason, "kind"))
    return std::string(text::trim(string_or_empty(kind)));
  return std::string(text::trim(string_or_empty(reason)));
}

std::optional<AgentCompanionEvent> by_event_name(const Common& c, std::string_view raw_name) {
  const Node& p = c.payload;
  std::string name = text::ascii_lower(text::trim(raw_name));
  const std::optional<std::string>& T = c.text;
  auto L = [&](uint64_t fallback) { return c.ttl.value_or(fallback); };
  auto S_or_true = c.sound.value_or(true);

  for (const auto& row : FIXED_ROWS) {
    if (!is_one_of(name, row.names)) continue;
    std::optional<std::string> text;
    if (!row.text.empty()) text = or_default(T, row.text);
    std::optional<std::string> tool;
    if (!row.tool.empty()) tool = std::string(row.tool);
    std::optional<bool> auto_type = row.read_auto_type && c.auto_type ? c.auto_type : row.auto_type;
    return status_event(c, row.status, text, tool, row.ttl_fixed ? row.ttl : L(row.ttl), auto_type,
                        false);
  }

  std::string tool_name = tool_name_of(p);
  std::optional<std::string> N = clip_text(tool_name, TOOL_MAX);
  bool error_present = !error_text_of(p).empty();

  auto tool_error = [&] {
    return status_event(c, "error", or_default(T, "工具执行出错"), N, L(8000), false, S_or_true);
  };
  auto tool_result = [&] {
    return status_event(c, "thinking", or_default(T, "整理结果中…"), N, L(180000), c.auto_type,
                        false);
  };
  auto waiting = [&](std::optional<std::string> tool) {
    return status_event(c, "waiting", or_default(T, "等你确认操作"), std::move(tool), L(180000),
                        false, S_or_true);
  };
  auto tool_in_use = [&] {
    if (is_ask_user_tool(tool_name)) return waiting(N);
    return status_event(c, "working", or_default(T, tool_status_text(tool_name)), N, L(180000),
                        c.auto_type.value_or(true), false);
  };
  auto idle_now = [&] {
    return status_event(c, "idle", std::nullopt, std::nullopt, 1000, false, false);
  };

  if (is_one_of(name, N_POST_TOOL)) {
    if (error_present) return tool_error();
    if (contains_any(text::ascii_lower(c.source), TOOLISH_SOURCES)) return tool_in_use();
    return tool_result();
  }
  if (is_one_of(name, N_PRE_TOOL)) return error_present ? tool_error() : tool_in_use();
  if (is_one_of(name, N_TOOL_RESULT)) return error_present ? tool_error() : tool_result();
  if (is_one_of(name, N_TOOL_FAILURE))
    return status_event(c, "error", or_default(T, "工具执行失败"), N, L(8500), false, S_or_true);
  if (is_one_of(name, N_PERMISSION)) {
    if (permission_mode_auto_approves(p)) return std::nullopt;
    return waiting(N);
  }
  if (is_one_of(name, N_NOTIFICATION)) {
    std::string type =
        text::ascii_lower(text::trim(string_or_empty(first_present(p, NOTIFICATION_TYPE_KEYS))));
    if (is_one_of(type, ASK_PROMPT_TYPES)) {
      if (permission_mode_auto_approves(p)) return std::nullopt;
      return waiting(N);
    }
    if (type == "idle_prompt") return idle_now();
    if (!T) return std::nullopt;
    AgentCompanionEvent e = base(c, "bubble");
    e.text = T;
    e.ttlMs = L(5000);
    e.autoType = false;
    e.sound = c.sound;
    return e;
  }
  if (is_one_of(name, N_STOP)) {
    std::string reason = text::ascii_lower(reason_of(p));
    if (is_one_of(reason, CANCEL_REASONS)) return idle_now();
    if (reason == "blocked")
      return status_event(c, "waiting", or_default(T, "等你确认操作"), std::nullopt, L(180000),
                          false, S_or_true);
    if (is_one_of(reason, ERROR_REASONS) || error_present)
      return status_event(c, "error", or_default(T, "任务出错了"), std::nullopt, L(9000), false,
                          S_or_true);
    return status_event(c, "done", or_default(T, "任务完成！"), std::nullopt, L(6500), false,
                        S_or_true);
  }
  return std::nullopt;
}

}  // namespace

std::optional<AgentCompanionEvent> classify_hook_payload(const Node& payload_in,
                                                         const HookHints& hints) {
  const Node& p = payload_in.is_object() ? payload_in : EMPTY_OBJECT;
  Common c = read_common(p, hints);

  // Branch 1: a pet action.
  if (const Node* a = p.find("action"); a && a->is_string()) {
    if (auto action = normalize_agent_action(a->s)) {
      AgentCompanionEvent e = base(c, "action");
      e.action = action;
      e.text = c.text;
      e.ttlMs = c.ttl.value_or(5000);
      e.autoType = false;
      e.sound = c.sound;
      return e;
    }
  }

  // Branch 2: a status word, from the hint or (without an event name) the payload.
  std::optional<std::string> word = hints.status;
  if (!word && !c.has_event_name)
    if (const Node* s = p.find("status"); s && s->is_string()) word = s->s;
  if (word) {
    if (auto status = normalize_agent_status(*word)) {
      const auto& d = *std::find_if(std::begin(STATUS_DEFAULTS), std::end(STATUS_DEFAULTS),
                                    [&](const auto& r) { return r.status == *status; });
      std::optional<std::string> text = c.text;
      if (!text && !d.text.empty()) text = std::string(d.text);
      std::optional<std::string> tool;
      if (const Node* t = p.find("tool"); t && t->is_string()) tool = clip_text(t->s, TOOL_MAX);
      return status_event(c, *status, text, tool, c.ttl.value_or(d.ttl),
                          c.auto_type.value_or(d.auto_type), c.sound.value_or(d.sound));
    }
  }

  // Branch 3: a notification type.
  if (const Node* t = p.find("type"); t && t->is_string()) {
    std::string type = text::ascii_lower(text::trim(t->s));
    if (type == "agent-turn-complete")
      return status_event(c, "done", or_default(c.text, "任务完成！"), std::nullopt,
                          c.ttl.value_or(6500), false, c.sound.value_or(true));
    if (type == "approval-requested" || type == "approval-required")
      return status_event(c, "waiting", or_default(c.text, "等你确认操作"), std::nullopt,
                          c.ttl.value_or(180000), false, c.sound.value_or(true));
    if (type == "turn-aborted" || type == "agent-turn-aborted" || type == "interrupt")
      return status_event(c, "idle", std::nullopt, std::nullopt, 1000, false, false);
  }

  // Branch 4: an event name.
  if (const Node* n = first_present(p, EVENT_NAME_KEYS)) {
    if (n->is_string() && !n->s.empty()) return by_event_name(c, n->s);
  }

  // Branch 5: a plain bubble.
  if (!c.text) return std::nullopt;
  AgentCompanionEvent e = base(c, "bubble");
  e.text = c.text;
  e.ttlMs = c.ttl.value_or(5000);
  e.autoType = false;
  e.sound = c.sound;
  return e;
}

std::optional<AgentCompanionEvent> agent_event_from_hook(const Node& payload,
                                                         const HookHints& hints) {
  auto e = classify_hook_payload(payload, hints);
  if (e) attach_agent_usage(*e, payload);
  return e;
}

namespace {
constexpr std::string_view PERMISSION_KEYS[] = {"permission_mode", "permissionMode",
                                                "approval_policy", "approvalPolicy"};
constexpr std::string_view AUTO_APPROVING[] = {
    "bypasspermissions", "bypass_permissions", "dontask", "dont_ask",  "never",
    "full-auto",         "full_auto",          "auto",    "on-failure"};
constexpr std::string_view ASK_USER_PARTS[] = {"ask_user", "askuser", "user_question",
                                               "request_user_input", "exit_plan_mode"};

struct ToolClass {
  Names parts;
  std::string_view text;
};
constexpr std::string_view T_WRITE[] = {"edit", "write", "patch", "replace", "notebook"};
constexpr std::string_view T_COMMAND[] = {"command", "bash", "shell", "exec", "terminal"};
constexpr std::string_view T_WEB[] = {"browser", "web", "fetch"};
constexpr std::string_view T_READ[] = {"read", "grep", "search", "find", "list", "glob", "view"};
constexpr std::string_view T_AGENT[] = {"subagent", "agent", "task"};
constexpr ToolClass TOOL_CLASSES[] = {{T_WRITE, "写代码中…"},
                                      {T_COMMAND, "运行命令中…"},
                                      {T_WEB, "查阅资料中…"},
                                      {T_READ, "阅读代码中…"},
                                      {T_AGENT, "协作处理中…"}};
}  // namespace

bool permission_mode_auto_approves(const Node& payload) {
  if (!payload.is_object()) return false;
  std::string mode =
      text::ascii_lower(text::trim(string_or_empty(first_present(payload, PERMISSION_KEYS))));
  return is_one_of(mode, AUTO_APPROVING);
}

bool is_ask_user_tool(std::string_view name) {
  std::string n = text::ascii_lower(text::trim(name));
  return contains_any(n, ASK_USER_PARTS) || n == "ask_question";
}

std::string tool_status_text(std::string_view name) {
  std::string n = text::ascii_lower(text::trim(name));
  if (n.empty()) return "处理任务中…";
  for (const auto& cls : TOOL_CLASSES)
    if (contains_any(n, cls.parts)) return std::string(cls.text);
  return "调用工具中…";
}

}  // namespace purrlin::agent
