#include "agent/hook_payload.h"

#include <gtest/gtest.h>

#include "core/clock.h"

using namespace purrlin;
using namespace purrlin::agent;

namespace {

json::Node node(std::string_view text) {
  auto n = json::parse_strict(text);
  EXPECT_TRUE(n) << text;
  return n ? *n : json::Node{};
}

// The event as JSON without its time stamp ("null" when there is none).
json::Value classify(std::string_view payload, const HookHints& hints = {}) {
  auto e = agent_event_from_hook(node(payload), hints);
  if (!e) return nullptr;
  EXPECT_GT(e->ts, 0u);
  json::Value v = agent_event_to_json(*e);
  v.erase("ts");
  return v;
}

struct Case {
  const char* name;
  const char* payload;
  HookHints hints;
  const char* want;  // JSON without "ts", or "null"
};

void run(std::initializer_list<Case> cases) {
  for (const auto& c : cases)
    EXPECT_EQ(classify(c.payload, c.hints), json::Value::parse(c.want)) << c.name;
}

}  // namespace

TEST(HookNormaliser, ClaudeCodeHooks) {
  const char* transcript = R"("transcript_path":"/home/u/.claude/projects/p/abc.jsonl")";
  std::string pre =
      std::string(R"({"hook_event_name":"PreToolUse","tool_name":"Bash","session_id":"s-1",)") +
      transcript + "}";
  std::string ask =
      R"({"hook_event_name":"PreToolUse","tool_name":"mcp__x__User_Question","session_id":"s-1"})";
  std::string err = R"({"hook_event_name":"PreToolUse","tool_name":"Bash","error":" boom "})";
  run({
      {"PreToolUse Bash",
       pre.c_str(),
       {},
       R"({"kind":"status","status":"working","source":"Claude","session":"s-1","text":"运行命令中…",
           "tool":"Bash","ttlMs":180000,"autoType":true,"sound":false})"},
      {"ask-user tool",
       ask.c_str(),
       {},
       R"({"kind":"status","status":"waiting","source":"Claude","session":"s-1","text":"等你确认操作",
           "tool":"mcp__x__User_Question","ttlMs":180000,"autoType":false,"sound":true})"},
      {"tool error",
       err.c_str(),
       {},
       R"({"kind":"status","status":"error","source":"Claude","text":"工具执行出错","tool":"Bash",
           "ttlMs":8000,"autoType":false,"sound":true})"},
      {"prompt submitted",
       R"({"hook_event_name":"UserPromptSubmit","prompt":"hi"})",
       {},
       R"({"kind":"status","status":"thinking","source":"Claude","text":"思考中…","ttlMs":180000,
           "sound":false})"},
      {"post tool use",
       R"({"hook_event_name":"PostToolUse","tool_name":"Edit"})",
       {{"Claude"}},
       R"({"kind":"status","status":"thinking","source":"Claude","text":"整理结果中…","tool":"Edit",
           "ttlMs":180000,"sound":false})"},
      {"post tool use from Cursor",
       R"({"hook_event_name":"PostToolUse","tool_name":"Edit"})",
       {{"Cursor"}},
       R"({"kind":"status","status":"working","source":"Cursor","text":"写代码中…","tool":"Edit",
           "ttlMs":180000,"autoType":true,"sound":false})"},
      {"permission asked",
       R"({"hook_event_name":"PermissionRequest","permission_mode":"default"})",
       {},
       R"({"kind":"status","status":"waiting","source":"Claude","text":"等你确认操作",
               "ttlMs":180000,"autoType":false,"sound":true})"},
      {"permission auto-approved",
       R"({"hook_event_name":"PermissionRequest","permission_mode":" BypassPermissions "})",
       {},
       "null"},
      {"stop",
       R"({"hook_event_name":"Stop","total_cost_usd":0.25,"usage":{"input_tokens":12,"output_tokens":3}})",
       {},
       R"({"kind":"status","status":"done","source":"Claude","text":"任务完成！","ttlMs":6500,
               "autoType":false,"sound":true,"cost":0.25,"currency":"USD","inputTokens":12,
               "outputTokens":3})"},
      {"stop blocked",
       R"({"hook_event_name":"Stop","reason":"Blocked"})",
       {},
       R"({"kind":"status","status":"waiting","source":"Claude","text":"等你确认操作",
           "ttlMs":180000,"autoType":false,"sound":true})"},
      {"stop with error status",
       R"({"hook_event_name":"Stop","status":"ERROR"})",
       {},
       R"({"kind":"status","status":"error","source":"Claude","text":"任务出错了","ttlMs":9000,
           "autoType":false,"sound":true})"},
      {"stop cancelled",
       R"({"hook_event_name":"SubagentStop","termination_reason":"USER_CANCELED","ttlMs":60000})",
       {},
       R"({"kind":"status","status":"idle","source":"Claude","ttlMs":1000,"autoType":false,"sound":false})"},
      {"status word beside an event name is a reason",
       R"({"hook_event_name":"Stop","status":"busy","text":"x"})",
       {},
       R"({"kind":"status","status":"done","source":"Claude","text":"x","ttlMs":6500,
           "autoType":false,"sound":true})"},
      {"session start",
       R"({"hook_event_name":"SessionStart","ttlMs":500})",
       {},
       R"({"kind":"status","status":"idle","source":"Claude","text":"已连接，待命中","ttlMs":1000,
           "autoType":false,"sound":false})"},
      {"notification permission prompt",
       R"({"hook_event_name":"Notification","notification_type":"permission_prompt","message":"Claude needs your permission"})",
       {},
       R"({"kind":"status","status":"waiting","source":"Claude","text":"Claude needs your permission",
               "ttlMs":180000,"autoType":false,"sound":true})"},
      {"notification idle",
       R"({"hook_event_name":"Notification","notification_type":"idle_prompt"})",
       {},
       R"({"kind":"status","status":"idle","source":"Claude","ttlMs":1000,"autoType":false,"sound":false})"},
      {"notification other",
       R"({"hook_event_name":"Notification","message":"  hello   there "})",
       {},
       R"({"kind":"bubble","source":"Claude","text":"hello there","ttlMs":5000,"autoType":false})"},
      {"notification without text", R"({"hook_event_name":"Notification"})", {}, "null"},
      {"failure",
       R"({"hook_event_name":"PostToolUseFailure","tool_name":"Read"})",
       {},
       R"({"kind":"status","status":"error","source":"Claude","text":"工具执行失败","tool":"Read",
           "ttlMs":8500,"autoType":false,"sound":true})"},
  });
}

TEST(HookNormaliser, OtherAgents) {
  run({
      {"Codex turn complete",
       R"({"type":"agent-turn-complete","thread-id":"t-9","last-assistant-message":"ok"})",
       {},
       R"({"kind":"status","status":"done","source":"Codex","session":"t-9","text":"任务完成！",
           "ttlMs":6500,"autoType":false,"sound":true})"},
      {"Codex interrupt keeps its fixed life time",
       R"({"type":"interrupt","ttlMs":60000})",
       {},
       R"({"kind":"status","status":"idle","source":"AI","ttlMs":1000,"autoType":false,"sound":false})"},
      {"Codex approval",
       R"({"type":"approval-requested","thread_id":"t"})",
       {},
       R"({"kind":"status","status":"waiting","source":"Codex","session":"t","text":"等你确认操作",
           "ttlMs":180000,"autoType":false,"sound":true})"},
      {"Antigravity tool call",
       R"({"hookEventName":"PreToolUse","toolCall":{"name":"run_command"},"trajectoryId":"tr"})",
       {},
       R"({"kind":"status","status":"working","source":"Antigravity","session":"tr",
               "text":"运行命令中…","tool":"run_command","ttlMs":180000,"autoType":true,"sound":false})"},
      {"Windsurf write code",
       R"({"agent_action_name":"pre_write_code","trajectory_id":"w"})",
       {},
       R"({"kind":"status","status":"working","source":"Windsurf","session":"w","text":"写代码中…",
           "tool":"write_code","ttlMs":180000,"autoType":true,"sound":false})"},
      {"Gemini transcript",
       R"({"hook_event_name":"BeforeTool","transcript_path":"/h/.gemini/t.json","tool_name":"google_web_search"})",
       {},
       R"({"kind":"status","status":"working","source":"Gemini","text":"查阅资料中…",
               "tool":"google_web_search","ttlMs":180000,"autoType":true,"sound":false})"},
      {"DeepSeek Windows path",
       R"({"event":"tool/call","transcriptPath":"C:\\u\\.dsh\\x","data":{"name":"grep"}})",
       {},
       R"({"kind":"status","status":"working","source":"DeepSeek","text":"阅读代码中…","tool":"grep",
               "ttlMs":180000,"autoType":true,"sound":false})"},
      {"tool result with nested error",
       R"({"event":"tool/result","data":{"error":{"message":"x"}}})",
       {},
       R"({"kind":"status","status":"error","source":"AI","text":"工具执行出错","ttlMs":8000,
               "autoType":false,"sound":true})"},
      {"turn end with data reason kind",
       R"({"event":"turn/end","data":{"reason":{"kind":"aborted"}}})",
       {},
       R"({"kind":"status","status":"idle","source":"AI","ttlMs":1000,"autoType":false,"sound":false})"},
      {"Cursor prompt",
       R"({"hook_event_name":"beforeSubmitPrompt","conversation_id":"c"})",
       {{"cursor"}},
       R"({"kind":"status","status":"thinking","source":"cursor","session":"c","text":"思考中…","ttlMs":180000,
           "sound":false})"},
  });
}

TEST(HookNormaliser, HintsAndPlainShapes) {
  run({
      {"only a text",
       R"({"text":"hello"})",
       {},
       R"({"kind":"bubble","source":"AI","text":"hello","ttlMs":5000,"autoType":false})"},
      {"empty", "{}", {}, "null"},
      {"not an object", "[1,2]", {}, "null"},
      {"unknown event name wins over the text", R"({"text":"hi","event":"whatever"})", {}, "null"},
      {"status word in the payload",
       R"({"status":"busy","text":"compiling"})",
       {},
       R"({"kind":"status","status":"working","source":"AI","text":"compiling","ttlMs":180000,
           "autoType":true,"sound":false})"},
      {"action",
       R"({"action":"celebrate"})",
       {},
       R"({"kind":"action","action":"happy","source":"AI","ttlMs":5000,"autoType":false})"},
      {"status hint",
       "{}",
       {.status = "idle"},
       R"({"kind":"status","status":"idle","source":"AI","ttlMs":1500,"autoType":false,"sound":false})"},
      {"unknown status hint falls through",
       R"({"text":"t"})",
       {.status = "nope"},
       R"({"kind":"bubble","source":"AI","text":"t","ttlMs":5000,"autoType":false})"},
      {"done hint",
       "{}",
       {.source = "Codex", .status = "Done"},
       R"({"kind":"status","status":"done","source":"Codex","text":"任务完成！","ttlMs":6500,
           "autoType":false,"sound":true})"},
      {"blank text hint hides the payload text",
       R"({"text":"hi","status":"working"})",
       {.text = "   "},
       R"({"kind":"status","status":"working","source":"AI","text":"写代码中…","ttlMs":180000,
           "autoType":true,"sound":false})"},
      {"blank source hint falls back",
       R"({"source":"Mine","text":"x"})",
       {.source = " "},
       R"({"kind":"bubble","source":"Mine","text":"x","ttlMs":5000,"autoType":false})"},
      {"session member of the wrong type",
       R"({"session":5,"session_id":"s","text":"x"})",
       {},
       R"({"kind":"bubble","source":"AI","text":"x","ttlMs":5000,"autoType":false})"},
      {"life time clamped up",
       R"({"text":"x","ttlMs":500})",
       {},
       R"({"kind":"bubble","source":"AI","text":"x","ttlMs":1000,"autoType":false})"},
      {"life time clamped down",
       R"({"text":"x","ttlMs":999999})",
       {},
       R"({"kind":"bubble","source":"AI","text":"x","ttlMs":300000,"autoType":false})"},
      {"negative life time ignored",
       R"({"text":"x","ttlMs":-5})",
       {},
       R"({"kind":"bubble","source":"AI","text":"x","ttlMs":5000,"autoType":false})"},
      {"fractional life time ignored",
       R"({"text":"x","ttlMs":12.5,"sound":true})",
       {},
       R"({"kind":"bubble","source":"AI","text":"x","ttlMs":5000,"autoType":false,"sound":true})"},
  });
}

TEST(HookNormaliser, SourceDetectionOrder) {
  struct Case {
    const char* payload;
    const char* source;
  } cases[] = {
      {R"({"transcript_path":"/x/Doubao/codex","text":"t"})", "豆包工作版"},
      {R"({"transcript_path":"/x/CodeBuddy/","text":"t"})", "WorkBuddy"},
      {R"({"transcript_path":"/x/.dsh/","text":"t"})", "DeepSeek"},
      {R"({"transcript_path":"/x/.codex/claude","text":"t"})", "Codex"},
      {R"({"type":"Turn-Aborted","transcript_path":"/qwen"})", "Codex"},
      {R"({"transcriptPath":"/x/.qwen/","text":"t"})", "千问"},
      {R"({"transcriptPath":"/x/copilot/","text":"t"})", "Copilot"},
      {R"({"hookEventName":"Stop","transcript_path":"/gemini"})", "Antigravity"},
      {R"({"transcript_path":"/x/codeium/","text":"t"})", "Windsurf"},
      {R"({"transcript_path":"/x/.cursor/","text":"t"})", "Cursor"},
      {R"({"transcriptPath":5,"transcript_path":"/claude","text":"t"})", "AI"},
      {R"({"transcript_path":"/x/.CLAUDE/","text":"t"})", "Claude"},
  };
  for (const auto& c : cases) {
    auto e = classify_hook_payload(node(c.payload), {});
    ASSERT_TRUE(e) << c.payload;
    EXPECT_EQ(e->source, c.source) << c.payload;
  }
}

TEST(HookNormaliser, Helpers) {
  struct {
    const char* tool;
    const char* text;
  } tools[] = {{"", "处理任务中…"},
               {" MultiEdit ", "写代码中…"},
               {"run_terminal_cmd", "运行命令中…"},
               {"WebFetch", "查阅资料中…"},
               {"Glob", "阅读代码中…"},
               {"Task", "协作处理中…"},
               {"mcp__thing", "调用工具中…"},
               {"read_web_page", "查阅资料中…"}};
  for (const auto& t : tools) EXPECT_EQ(tool_status_text(t.tool), t.text) << t.tool;
  for (const char* ask : {"AskUserQuestion", "request_user_input", "ExitPlanMode", "ask_question"})
    EXPECT_EQ(is_ask_user_tool(ask), std::string_view(ask) != "ExitPlanMode") << ask;
  EXPECT_TRUE(is_ask_user_tool(" exit_plan_mode "));
  EXPECT_FALSE(is_ask_user_tool("ask_questions"));
  for (const char* mode : {"dontAsk", "never", "FULL-AUTO", "on-failure", "auto"})
    EXPECT_TRUE(
        permission_mode_auto_approves(node(std::string(R"({"approval_policy":")") + mode + "\"}")))
        << mode;
  EXPECT_FALSE(permission_mode_auto_approves(node(R"({"permission_mode":"plan"})")));
  // The first present key decides, even when it is not a string.
  EXPECT_FALSE(
      permission_mode_auto_approves(node(R"({"permission_mode":1,"permissionMode":"auto"})")));
}

// A plug-in that posts without waiting may deliver a session's events swapped: the time the
// payload carries is the event's time, so the page keeps the newer one. An implausible time
// (ahead of the clock, too old, in seconds, not a number) gives way to the time of arrival.
TEST(HookNormaliser, EventTimeIsThePayloadsOwnWhenPlausible) {
  uint64_t before = clock::unix_time_ms();
  struct Case {
    const char* name;
    std::string ts;  // the payload's "ts" member, or empty for none
    std::optional<uint64_t> kept;
  } cases[] = {
      {"two seconds old", std::to_string(before - 2000), before - 2000},
      {"nine minutes old", std::to_string(before - 9 * 60 * 1000), before - 9 * 60 * 1000},
      {"none", "", std::nullopt},
      {"zero", "0", std::nullopt},
      {"an hour ahead", std::to_string(before + 3600 * 1000), std::nullopt},
      {"in seconds", std::to_string(before / 1000), std::nullopt},
      {"a text", "\"" + std::to_string(before - 2000) + "\"", std::nullopt},
      {"negative", "-5", std::nullopt},
  };
  for (const auto& c : cases) {
    std::string payload = R"({"source":"OpenCode","session":"opencode:s","status":"idle")";
    if (!c.ts.empty()) payload += R"(,"ts":)" + c.ts;
    payload += "}";
    auto e = agent_event_from_hook(node(payload), {});
    ASSERT_TRUE(e) << c.name;
    uint64_t after = clock::unix_time_ms();
    if (c.kept) {
      EXPECT_EQ(e->ts, *c.kept) << c.name;
    } else {
      EXPECT_GE(e->ts, before) << c.name;
      EXPECT_LE(e->ts, after) << c.name;
    }
  }
}
