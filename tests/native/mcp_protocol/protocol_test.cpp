#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "data_dir.h"
#include "mcp/mcp_protocol.h"
#include "mcp/stdio_mode.h"
#include "mcp/tool_catalogue.h"
#include "stdio_run.h"

using namespace purrlin;
using namespace purrlin::mcp;

namespace {

std::string answer(std::string_view request) {
  auto r = handle_mcp_request(json::Value::parse(request), ToolHooks{});
  return r ? json::write_compact(*r) : "(none)";
}

}  // namespace

TEST(Dispatcher, InitializeEchoesOnlyTheTwoNewerVersions) {
  EXPECT_EQ(
      answer(
          R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})"),
      R"({"id":1,"jsonrpc":"2.0","result":{"capabilities":{"tools":{"listChanged":false}},)"
      R"("instructions":"Use get_cat_schema to inspect the custom cat skin format (including )"
      R"(faceShape, jawSquareness, earShape, eyeSquint, and spots[]), upsert_cat or patch_cat to )"
      R"(customize the live desktop pet in 2D & 3D, and set_agent_status / trigger_action to )"
      R"(animate the pet as a real-time AI coding companion.","protocolVersion":"2025-06-18",)"
      R"("serverInfo":{"name":"purrlin","version":"5.2.3"}}})");
  struct Case {
    const char* params;
    const char* version;
  };
  const Case cases[] = {
      {R"({"protocolVersion":"2025-03-26"})", "2025-03-26"},
      {R"({"protocolVersion":"2024-11-05"})", "2024-11-05"},
      {R"({"protocolVersion":"2099-01-01"})", "2024-11-05"},
      {R"({"protocolVersion":20250618})", "2024-11-05"},
      {R"("2025-06-18")", "2024-11-05"},
      {nullptr, "2024-11-05"},
  };
  for (const auto& c : cases) {
    std::string req = R"({"id":"a","method":"initialize")";
    if (c.params) req += std::string(R"(,"params":)") + c.params;
    req += "}";
    auto r = handle_mcp_request(json::Value::parse(req), ToolHooks{});
    ASSERT_TRUE(r) << req;
    EXPECT_EQ((*r)["result"]["protocolVersion"], c.version) << req;
  }
}

TEST(Dispatcher, AnswersAndSilences) {
  struct Case {
    const char* request;
    const char* response;
  };
  const Case cases[] = {
      {R"({"jsonrpc":"2.0","id":null,"method":"ping"})",
       R"({"id":null,"jsonrpc":"2.0","result":{}})"},
      {R"({"id":"x","method":"ping","params":[1]})", R"({"id":"x","jsonrpc":"2.0","result":{}})"},
      {R"({"jsonrpc":"2.0","method":"ping"})", "(none)"},
      {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", "(none)"},
      {R"({"jsonrpc":"2.0","id":4,"method":"notifications/cancelled"})", "(none)"},
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", "(none)"},
      {R"("ping")", "(none)"},
      {R"({"jsonrpc":"2.0","id":2})",
       R"({"error":{"code":-32601,"message":"Method not found: "},"id":2,"jsonrpc":"2.0"})"},
      {R"({"id":3,"method":7})",
       R"({"error":{"code":-32601,"message":"Method not found: "},"id":3,"jsonrpc":"2.0"})"},
      {R"({"id":[1],"method":"resources/list"})",
       R"({"error":{"code":-32601,"message":"Method not found: resources/list"},"id":[1],"jsonrpc":"2.0"})"},
      {R"({"id":5,"method":"Ping"})",
       R"({"error":{"code":-32601,"message":"Method not found: Ping"},"id":5,"jsonrpc":"2.0"})"},
      {R"({"id":6,"method":"tools/call"})",
       R"({"id":6,"jsonrpc":"2.0","result":{"content":[{"text":"Unknown tool: ","type":"text"}],"isError":true}})"},
      {R"({"id":7,"method":"tools/call","params":{"name":"List_Cats"}})",
       R"({"id":7,"jsonrpc":"2.0","result":{"content":[{"text":"Unknown tool: List_Cats","type":"text"}],"isError":true}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(answer(c.request), c.response) << c.request;
}

TEST(Dispatcher, ToolsListIsTheCatalogue) {
  auto r = handle_mcp_request(json::Value::parse(R"({"id":1,"method":"tools/list"})"), ToolHooks{});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["result"], json::Value({{"tools", mcp_tools_list()}}));
}

// The written answer, which splices the catalogue into tools/list answers, is the answer
// handle_mcp_request gives, written, for every kind of id and for the other methods alike.
TEST(Dispatcher, WrittenAnswersAreTheAnswersWritten) {
  const char* requests[] = {
      R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})",
      R"({"jsonrpc":"2.0","id":"a\"b","method":"tools/list","params":{"cursor":"x"}})",
      R"({"jsonrpc":"2.0","id":123456789012345678901234567890,"method":"tools/list"})",
      R"({"jsonrpc":"2.0","id":-2.50,"method":"tools/list"})",
      R"({"jsonrpc":"2.0","id":null,"method":"tools/list"})",
      R"({"jsonrpc":"2.0","id":7,"method":"ping"})",
      R"({"jsonrpc":"2.0","id":8,"method":"tools/call","params":{"name":"get_cat_schema"}})",
      R"({"jsonrpc":"2.0","method":"tools/list"})",
      R"({"jsonrpc":"2.0","id":9,"method":"notifications/initialized"})",
  };
  for (const char* text : requests) {
    auto written = json::parse_strict(text);
    ASSERT_TRUE(written) << text;
    json::Value request = json::to_value(*written);
    auto expected = handle_mcp_request(request, ToolHooks{});
    auto got = answer_mcp_request(request, *written, ToolHooks{});
    ASSERT_EQ(got.has_value(), expected.has_value()) << text;
    if (got) {
      EXPECT_EQ(*got, write_answer(*expected, *written)) << text;
    }
  }
}

// ---- the --mcp loop ----

class StdioLoop : public DataDirTest {
 protected:
  // Feeds `input` to the loop and returns everything it wrote.
  std::string run(const std::string& input) { return run_mcp_stdio_on(input); }
};

TEST_F(StdioLoop, LinesInAnswersOut) {
  const std::string parse_error_prefix = R"({"error":{"code":-32700,"message":"Parse error: )";
  std::string out =
      run("\n"
          "   \t\r\n"
          "{not json\n"
          "{\"id\":1,\"method\":\"ping\"}\r\n"
          "[{\"id\":2,\"method\":\"ping\"}]\n"
          "{\"method\":\"notifications/initialized\"}\n"
          "  {\"id\":3,\"method\":\"ping\"}  \n"
          "{\"id\":4,\"method\":\"ping\"}");  // the last line may lack its "\n"
  auto nl = out.find('\n');
  ASSERT_NE(nl, std::string::npos);
  EXPECT_TRUE(out.starts_with(parse_error_prefix)) << out;
  EXPECT_TRUE(out.substr(0, nl).ends_with(R"("},"id":null,"jsonrpc":"2.0"})")) << out;
  EXPECT_EQ(out.substr(nl + 1), R"({"id":1,"jsonrpc":"2.0","result":{}})"
                                "\n"
                                R"({"id":3,"jsonrpc":"2.0","result":{}})"
                                "\n"
                                R"({"id":4,"jsonrpc":"2.0","result":{}})"
                                "\n");
}

// A broken line is answered with an error and the loop goes on; an overlong one is not kept.
TEST_F(StdioLoop, BrokenLinesAreAnsweredAndPassed) {
  const std::string ping3 = "{\"id\":3,\"method\":\"ping\"}\n";
  const std::string pong3 = "{\"id\":3,\"jsonrpc\":\"2.0\",\"result\":{}}\n";
  struct Case {
    std::string line;
    std::string answer;
  } cases[] = {
      {"{\"id\":2,\"method\":\"\xff\"}\n",
       R"({"error":{"code":-32700,"message":"Parse error: invalid UTF-8"},"id":null,"jsonrpc":"2.0"})"
       "\n"},
      {"{\"id\":2,\"pad\":\"" + std::string(MAX_STDIO_LINE, 'x') + "\"}\n",
       R"({"error":{"code":-32600,"message":"Invalid Request: a line holds at most 2097152 bytes"},)"
       R"("id":null,"jsonrpc":"2.0"})"
       "\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.line + ping3), c.answer + pong3);
}

// Ids come back as they were written, even those no double holds.
TEST_F(StdioLoop, IdsAreEchoedExactly) {
  for (std::string id : {"18446744073709551617", "-9223372036854775809", "1.50", "9007199254740993",
                         "12345678901234567890123e-3", "\"x\"", "null"})
    EXPECT_EQ(run("{\"id\":" + id + ",\"method\":\"ping\"}\n"),
              "{\"id\":" + id + ",\"jsonrpc\":\"2.0\",\"result\":{}}\n");
}

TEST_F(StdioLoop, DisabledServerRefusesOnlyToolCalls) {
  store_settings(R"({"mcpEnabled":false})");
  std::string out =
      run("{\"id\":7,\"method\":\"tools/call\",\"params\":{\"name\":\"get_settings\"}}\n"
          "{\"method\":\"tools/call\",\"params\":{\"name\":\"get_settings\"}}\n"
          "{\"id\":8,\"method\":\"tools/list\"}\n");
  auto nl = out.find('\n');
  EXPECT_EQ(out.substr(0, nl),
            R"({"id":7,"jsonrpc":"2.0","result":{"content":[{"text":"MCP server is disabled in )"
            R"(Purrlin settings. Enable 'MCP 扩展' in Purrlin's menu or tray.","type":"text"}],)"
            R"("isError":true}})");
  EXPECT_TRUE(out.substr(nl + 1).starts_with(R"({"id":8,"jsonrpc":"2.0","result":{"tools":[)"));
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
}

// The refusal echoes its id as exactly as any other answer does.
TEST_F(StdioLoop, DisabledRefusalEchoesIdsExactly) {
  store_settings(R"({"mcpEnabled":false})");
  for (std::string id : {"18446744073709551617", "9007199254740993", "1.50"}) {
    std::string out = run("{\"id\":" + id +
                          ",\"method\":\"tools/call\",\"params\":{\"name\":\"get_settings\"}}\n");
    EXPECT_TRUE(out.starts_with("{\"id\":" + id + ",\"jsonrpc\":\"2.0\",\"result\":")) << out;
  }
}
