// POST /mcp on the loopback server: the whole answer for each kind of body.
#include <gtest/gtest.h>

#include "data_dir.h"
#include "mcp/http_server.h"
#include "mcp/mcp_protocol.h"

using namespace purrlin;
using namespace purrlin::mcp;

namespace {

constexpr uint16_t PORT = 27420;

std::string post(std::string_view body, std::string_view target = "/mcp") {
  return "POST " + std::string(target) +
         " HTTP/1.1\r\nHost: 127.0.0.1:27420\r\nContent-Type: application/json\r\n"
         "Content-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

class McpRoute : public DataDirTest {
 protected:
  std::optional<Response> ask(std::string_view body, std::string_view target = "/mcp") {
    std::string bytes = post(body, target);
    auto reader = http::memory_reader(bytes);
    return handle_request(reader, ctx_, PORT);
  }
  ServerContext ctx_;
};

}  // namespace

TEST_F(McpRoute, AnswersEachKindOfBody) {
  struct Case {
    const char* body;
    const char* status;
    const char* content_type;
    const char* answer;
  };
  const char* JSON_UTF8 = "application/json; charset=utf-8";
  const Case cases[] = {
      {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})",
       "200 OK", JSON_UTF8,
       R"({"id":1,"jsonrpc":"2.0","result":{"capabilities":{"tools":{"listChanged":false}},)"
       R"("instructions":"Use get_cat_schema to inspect the custom cat skin format (including )"
       R"(faceShape, jawSquareness, earShape, eyeSquint, and spots[]), upsert_cat or patch_cat to )"
       R"(customize the live desktop pet in 2D & 3D, and set_agent_status / trigger_action to )"
       R"(animate the pet as a real-time AI coding companion.","protocolVersion":"2025-06-18",)"
       R"("serverInfo":{"name":"purrlin","version":"5.2.3"}}})"},
      {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", "202 Accepted",
       "application/json", ""},
      {"[]", "202 Accepted", "application/json", ""},
      {R"([{"method":"notifications/initialized"},{"id":9,"method":"ping"}])", "200 OK", JSON_UTF8,
       R"([{"id":9,"jsonrpc":"2.0","result":{}}])"},
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"},{"jsonrpc":"2.0","method":"ping"},)"
       R"({"jsonrpc":"2.0","id":"b","method":"tools/get"},17])",
       "200 OK", JSON_UTF8,
       R"([{"id":1,"jsonrpc":"2.0","result":{}},)"
       R"({"error":{"code":-32601,"message":"Method not found: tools/get"},"id":"b","jsonrpc":"2.0"}])"},
      {R"({"id":2,"method":"nope"})", "200 OK", JSON_UTF8,
       R"({"error":{"code":-32601,"message":"Method not found: nope"},"id":2,"jsonrpc":"2.0"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    auto r = ask(c.body);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->content_type, c.content_type);
    EXPECT_EQ(r->body, c.answer);
  }
  // The reader's own message follows the prefix.
  auto r = ask("");
  EXPECT_EQ(r->status, "400 Bad Request");
  EXPECT_EQ(r->body, json::write_compact(parse_error_response(json::parse_strict("").error())));
  EXPECT_TRUE(r->body.starts_with(R"({"error":{"code":-32700,"message":"Parse error: )"));

  // "/" is the same route.
  EXPECT_EQ(ask(R"({"id":3,"method":"ping"})", "/")->body,
            R"({"id":3,"jsonrpc":"2.0","result":{}})");
}

TEST_F(McpRoute, ToolsChangeTheAppsStoreAndReachTheSink) {
  settings::Store store(settings::default_app_settings());
  int reloads = 0;
  store.subscribe({"catBreed"}, [&](const auto&, const auto&, settings::Origin origin) {
    EXPECT_EQ(origin, settings::Origin::Tool);
    ++reloads;
  });
  ctx_.settings = &store;
  std::vector<agent::AgentCompanionEvent> events;
  ctx_.sink = [&](agent::AgentCompanionEvent e) { events.push_back(std::move(e)); };

  auto r = ask(
      R"({"id":1,"method":"tools/call","params":{"name":"switch_cat","arguments":{"id":"tuxedo"}}})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body,
            R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"{\n  \"activeCatId\": )"
            R"(\"tuxedo\",\n  \"status\": \"switched\"\n}","type":"text"}],"isError":false}})");
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(store.get().catBreed, "tuxedo");
  EXPECT_EQ(settings::load_settings().catBreed, "tuxedo");

  ask(R"({"id":2,"method":"tools/call","params":{"name":"trigger_action","arguments":{"action":"boop"}}})");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].action, "boop");
  EXPECT_EQ(reloads, 1);
}
