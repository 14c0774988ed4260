// The two plug-in scripts as their hosts run them: Node.js loads the written file, a driver plays
// host events on it, and the reports reach the app's real hook server, whose window events are
// captured here.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "agent/dispatch.h"
#include "agent/plugin_package.h"
#include "agent_fixture.h"
#include "core/json.h"
#include "mcp/http_server.h"

using namespace purrlin;
using agent_test::run;
using agent_test::TempDir;
using json::Value;

namespace {

class PluginScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    mcp::ServerContext ctx;
    ctx.sink = agent::dispatching_sink(
        agent::AgentEventOutlets{[this](std::string_view name, std::string_view payload) {
                                   std::lock_guard lock(mu_);
                                   if (name == agent::AGENT_EVENT_NAME)
                                     events_.push_back(Value::parse(payload));
                                 },
                                 nullptr});
    server_ = mcp::McpHttpServer::bind(0, ctx);
    ASSERT_TRUE(server_);
    serving_ = std::thread([this] { server_->serve(); });
  }
  void TearDown() override {
    server_->stop();
    serving_.join();
  }

  std::vector<Value> events() {
    std::lock_guard lock(mu_);
    return events_;
  }
  std::string port() const { return std::to_string(server_->port()); }

  // Runs the driver; its one output line is the host's view of the plug-in.
  Value drive(const std::string& kind, const std::filesystem::path& script, const Value& steps,
              const std::vector<std::string>& env, const std::string& config = "{}") {
    auto r = run({"node", PLUGIN_DRIVER, kind, script.string(), steps.dump(), config}, env);
    EXPECT_EQ(r.status, 0) << r.out;
    return r.status == 0 ? Value::parse(r.out) : Value();
  }

  // Each wanted event is a subset of the captured one; a null member must be absent.
  void expect_events(const std::vector<Value>& want) {
    auto got = events();
    ASSERT_EQ(got.size(), want.size()) << Value(got).dump();
    for (size_t i = 0; i < want.size(); ++i) {
      for (auto it = want[i].begin(); it != want[i].end(); ++it) {
        if (it->is_null())
          EXPECT_FALSE(got[i].contains(it.key())) << "event " << i << ": " << got[i].dump();
        else
          EXPECT_EQ(got[i].value(it.key(), Value()), *it)
              << "event " << i << " member " << it.key() << ": " << got[i].dump();
      }
    }
  }

  TempDir tmp_;
  std::unique_ptr<mcp::McpHttpServer> server_;
  std::thread serving_;
  std::mutex mu_;
  std::vector<Value> events_;
};

Value session_event(const Value& session, const std::string& type, const Value& data = nullptr) {
  Value e{{"type", type}};
  if (!data.is_null()) e["data"] = data;
  return Value{{"on", "session/event"}, {"args", Value::array({session, e})}};
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace

TEST_F(PluginScripts, HarnessTurn) {
  // The port written into the script is the server's; a configured port below 1024 falls back
  // to it.
  auto dir = agent::write_harness_plugin_package(tmp_.path(), server_->port(), "5.2.3");
  ASSERT_TRUE(dir);
  const Value s{{"header", {{"id", "s1"}, {"cwd", "/work/app"}}}};
  Value todos = Value::array();
  for (auto [status, content] : {std::pair{"completed", "a"},
                                 {"done", "b"},
                                 {"in_progress", "Write tests"},
                                 {"pending", "c"},
                                 {"pending", "d"}})
    todos.push_back({{"status", status}, {"content", content}});
  const Value steps = Value::array({
      session_event(s, "turn/start"),
      session_event(s, "assistant/chunk"),
      session_event(s, "assistant/chunk"),
      {{"advance", 25000}},
      session_event(s, "assistant/chunk"),
      session_event(s, "tool/call", {{"id", "c1"}, {"name", "AskUserQuestion"}}),
      session_event(s, "tool/result", {{"id", "c1"}}),
      session_event(s, "tool/call", {{"id", "c2"}, {"name", "mcp__foo__bar_baz_qux_long_nam"}}),
      session_event(s, "tool/result", {{"id", "c2"}, {"error", "boom"}}),
      session_event(s, "todo/write", {{"todos", todos}}),
      session_event(s, "tool/call", {{"id", "c3"}, {"name", "Edit"}}),
      session_event(s, "mystery/type"),
      session_event(s, "turn/end", {{"usage", {{"total_cost_usd", 0.12}}}}),
  });
  Value host = drive("harness", *dir / "index.js", steps, {}, R"({"port":80})");
  EXPECT_EQ(host["name"], "dsh-purrlin");
  EXPECT_EQ(host["inject"], Value::array());
  for (const auto& sub : host["subscribed"]) EXPECT_EQ(sub["global"], true) << sub.dump();
  EXPECT_EQ(host["subscribed"].size(), 3u);

  const Value common{{"session", "dsh:s1"}, {"source", "DeepSeek · app"}};
  auto ev = [&](Value v) {
    v.update(common);
    return v;
  };
  expect_events({
      ev({{"status", "thinking"}, {"text", "思考准备中…"}, {"autoType", false}, {"ttlMs", 180000}}),
      ev({{"status", "thinking"}, {"text", "思考分析中…"}}),
      ev({{"status", "thinking"}, {"text", "思考分析中…"}}),
      ev({{"status", "waiting"},
          {"text", "等你确认操作"},
          {"tool", "AskUserQuestion"},
          {"sound", true}}),
      ev({{"status", "thinking"}, {"text", "整理结果中…"}, {"tool", nullptr}}),
      ev({{"status", "working"},
          {"text", "调用 mcp__foo__bar_baz……"},
          {"tool", "mcp__foo__bar_baz_qux_long_nam"},
          {"autoType", true}}),
      ev({{"status", "error"}, {"text", "工具执行出错"}, {"sound", true}, {"ttlMs", 4500}}),
      ev({{"status", "thinking"}, {"text", "2/5 · Write tests"}}),
      ev({{"status", "working"}, {"text", "2/5 · Write tests"}, {"tool", "Edit"}}),
      ev({{"status", "done"},
          {"text", "任务完成！"},
          {"sound", true},
          {"ttlMs", 6500},
          {"cost", 0.12},
          {"currency", "USD"}}),
  });
}

TEST_F(PluginScripts, HarnessLegacyHeartbeatAndDisposal) {
  auto dir = agent::write_harness_plugin_package(tmp_.path(), 1, "5.2.3");
  ASSERT_TRUE(dir);
  const Value sub{{"header", {{"id", "child"}, {"origin", "subagent"}}}};
  const Value s2{{"id", "s2"}, {"title", "/x/" + std::string("abcdefghijklmnopqrstuvwxy")}};
  const Value steps = Value::array({
      {{"on", "agent/status"}, {"args", Value::array({{{"status", "running"}}})}},
      {{"on", "agent/status"}, {"args", Value::array({{{"status", "idle"}}})}},
      session_event(sub, "turn/start"),
      {{"on", "agent/status"}, {"args", Value::array({{{"status", "running"}}})}},
      session_event(s2, "turn/start"),
      {{"tick", true}},
      {{"advance", 24000}},
      {{"tick", true}},
      {{"dispose", true}},
  });
  // The written port leads nowhere: the environment's port wins.
  Value host = drive("harness", *dir / "index.js", steps, {"PURRLIN_PORT=" + port()});
  EXPECT_EQ(host["left"], Value::array({"ctx:dispose"})) << "handlers unsubscribed";
  // The plug-in sends "abcdefghijklmnopqrs…"; the app cuts the whole source to 28 characters.
  const Value project{{"session", "dsh:s2"}, {"source", "DeepSeek · abcdefghijklmnop…"}};
  auto ev = [&](Value v) {
    v.update(project);
    return v;
  };
  expect_events({
      {{"session", "dsh:legacy"},
       {"source", "DeepSeek"},
       {"status", "working"},
       {"text", "处理任务中…"},
       {"autoType", true}},
      {{"session", "dsh:legacy"}, {"status", "done"}, {"text", "任务完成！"}, {"sound", true}},
      ev({{"status", "thinking"}, {"text", "思考准备中…"}}),
      ev({{"status", "thinking"}, {"text", "思考准备中…"}, {"sound", false}}),
      ev({{"status", "idle"}, {"ttlMs", 1000}}),
  });
}

TEST_F(PluginScripts, HarnessApprovalsUsageAndTurnEnds) {
  auto dir = agent::write_harness_plugin_package(tmp_.path(), server_->port(), "5.2.3");
  ASSERT_TRUE(dir);
  const Value s{{"id", "s4"}};
  const Value child{{"header", {{"id", "child"}, {"delegationDepth", 1}}}};
  auto usage = [](Value u) { return Value{{"usage", std::move(u)}}; };
  const Value steps = Value::array({
      session_event(s, "turn/start"),
      session_event(s, "step/start"),
      session_event(s, "assistant/message",
                    usage({{"input_tokens", 100}, {"output_tokens", 10}, {"cost", 0.25}})),
      session_event(s, "step/end", usage({{"input_tokens", 999}})),  // the step already counted
      session_event(s, "step/usage",
                    usage({{"promptTokens", 50},
                           {"completionTokens", 5},
                           {"totalCost", {{"total", 0.5}, {"currency", "eur"}}}})),
      session_event(s, "approval/asked", {{"id", "a1"}, {"toolName", "Bash"}}),
      session_event(s, "approval/asked", {{"id", "a1"}, {"toolName", "Bash"}}),
      session_event(s, "approval/decided"),
      session_event(s, "turn/end", {{"reason", {{"kind", "max-tokens"}}}}),
      session_event(s, "turn/start"),
      session_event(s, "turn/end", {{"reason", {{"kind", "blocked"}}}}),
      session_event(s, "turn/start"),
      session_event(s, "turn/end", {{"reason", {{"kind", "aborted"}}}}),
      session_event(child, "turn/start"),
      {{"on", "session/disposed"}, {"args", Value::array({s})}},
      {{"on", "session/disposed"}, {"args", Value::array({s})}},
  });
  drive("harness", *dir / "index.js", steps, {}, R"({"includeSubagents":true})");
  const Value think{{"status", "thinking"}, {"text", "思考准备中…"}};
  expect_events({
      think,
      {{"status", "thinking"}, {"text", "思考分析中…"}},
      {{"status", "waiting"}, {"text", "等你确认审批"}, {"tool", "Bash"}, {"sound", true}},
      {{"status", "waiting"}, {"text", "等你确认审批"}, {"sound", false}},
      {{"status", "thinking"}, {"text", "继续处理中…"}},
      {{"status", "error"},
       {"text", "达到上下文上限"},
       {"ttlMs", 8500},
       {"inputTokens", 150},
       {"outputTokens", 15},
       {"cost", 0.75},
       {"currency", "EUR"}},
      think,
      {{"status", "waiting"}, {"text", "等待你确认操作"}, {"sound", true}, {"cost", nullptr}},
      think,
      {{"status", "idle"}, {"ttlMs", 1000}, {"sound", false}},
      {{"session", "dsh:child"}, {"status", "thinking"}},
      {{"session", "dsh:s4"}, {"status", "idle"}},
  });
}

// Long texts are cut on code points: a cut inside a surrogate pair would make the server refuse
// the report.
TEST_F(PluginScripts, HarnessCutsLongTextsCleanly) {
  auto dir = agent::write_harness_plugin_package(tmp_.path(), server_->port(), "5.2.3");
  ASSERT_TRUE(dir);
  const std::string long_text = repeat("猫😺", 150);  // 300 characters
  const Value s{{"id", "s3"}, {"cwd", "/p/" + repeat("😺", 300)}};
  Value todos = Value::array({{{"status", "in_progress"}, {"content", long_text}}});
  const Value steps = Value::array({
      session_event(s, "turn/start"),
      session_event(s, "todo/write", {{"todos", todos}}),
  });
  drive("harness", *dir / "index.js", steps, {});
  expect_events({
      {{"status", "thinking"}, {"source", "DeepSeek · " + repeat("😺", 16) + "…"}},
      {{"status", "thinking"}, {"text", "0/1 · " + repeat("猫😺", 17) + "猫…"}},
  });
}

TEST_F(PluginScripts, OpencodeHooks) {
  const auto script = agent::write_opencode_plugin(tmp_.path(), 1);  // nothing listens on 1
  const std::string long_tool = repeat("猫", 300);
  auto before = [](const char* id, const std::string& tool) {
    return Value{{"hook", "tool.execute.before"}, {"input", {{"sessionID", id}, {"tool", tool}}}};
  };
  auto after = [](const char* id, const char* tool) {
    return Value{{"hook", "tool.execute.after"}, {"input", {{"sessionID", id}, {"tool", tool}}}};
  };
  auto event = [](const char* type, Value props) {
    return Value{{"event", {{"type", type}, {"properties", std::move(props)}}}};
  };
  const Value steps = Value::array({
      before("o1", "bash"),
      after("o1", "bash"),
      after("o2", "read"),
      before("o1", "AskQuestion"),
      before("o1", "task"),
      event("session.status", {{"sessionID", "o1"}, {"status", {{"type", "idle"}}}}),
      event("session.idle", {{"sessionID", "o1"}}),
      event("session.status", {{"sessionID", "o3"}, {"status", "retry"}}),
      event("session.status", {{"sessionID", "o3"}, {"status", "BUSY"}}),
      event("permission.asked", {{"sessionID", "o3"}}),
      event("session.error", {{"sessionID", "o3"}}),
      event("session.deleted", {{"info", {{"id", "o4"}}}}),
      event("message.updated", {{"sessionID", "o4"}}),
      before("o5", long_tool),
  });
  Value host = drive("opencode", script, steps, {"PURRLIN_PORT=" + port()});
  EXPECT_EQ(host["hooks"], Value::array({"event", "tool.execute.after", "tool.execute.before"}));
  const Value oc{{"source", "OpenCode"}};
  auto ev = [&](const char* session, Value v) {
    v.update(oc);
    v["session"] = std::string("opencode:") + session;
    return v;
  };
  expect_events({
      ev("o1",
         {{"status", "working"}, {"text", "运行命令中…"}, {"tool", "bash"}, {"autoType", true}}),
      ev("o1", {{"status", "thinking"}, {"text", "整理结果中…"}, {"tool", "bash"}}),
      ev("o1", {{"status", "waiting"}, {"text", "等你确认操作"}, {"sound", true}}),
      ev("o1",
         {{"status", "working"}, {"text", "调度子任务中…"}, {"tool", "task"}, {"sound", false}}),
      ev("o1", {{"status", "done"}, {"text", "任务完成！"}, {"ttlMs", 6500}, {"sound", true}}),
      ev("o1", {{"status", "done"}, {"text", "任务完成！"}}),
      ev("o3", {{"status", "working"}, {"text", "重试中…"}}),
      ev("o3", {{"status", "thinking"}, {"text", "思考分析中…"}}),
      ev("o3", {{"status", "waiting"}, {"text", "等你确认权限"}, {"sound", true}}),
      ev("o3", {{"status", "error"}, {"text", "任务出错了"}, {"ttlMs", 8500}}),
      ev("o4", {{"status", "idle"}, {"ttlMs", 1000}, {"tool", nullptr}}),
      ev("o5", {{"status", "working"}, {"text", "执行工具中…"}, {"tool", repeat("猫", 35) + "…"}}),
  });
}
