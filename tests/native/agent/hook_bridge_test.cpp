#include "agent/hook_bridge.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <thread>

#include "core/loopback.h"

using namespace purrlin;
using namespace purrlin::agent;

namespace {
json::Node node(std::string_view text) {
  return *json::parse_strict(text);
}
}  // namespace

TEST(HookBridge, Options) {
  std::vector<std::string> args = {"purrlin", "--hook",    "--source", "A",         "--source",
                                   "Claude",  "--status",  "done",     "--message", "m",
                                   "--port",  "+80",       "--port",   "abc",       "  {\"a\":1}",
                                   "x{",      "--session", "--hook",   "{\"b\":2}", "--text"};
  HookOptions o = parse_hook_options(args);
  EXPECT_EQ(o.source, "Claude");
  EXPECT_EQ(o.event, "done");
  EXPECT_EQ(o.text, "m");
  EXPECT_FALSE(o.port);            // the last --port decides, and it did not parse
  EXPECT_EQ(o.session, "--hook");  // an option takes the next argument, whatever it is
  EXPECT_EQ(o.json_argument, "{\"b\":2}");

  HookOptions p = parse_hook_options(std::vector<std::string>{"x", "--port", "0", "--port"});
  EXPECT_EQ(p.port, 0);  // a trailing --port is no option
  EXPECT_EQ(parse_hook_options(std::vector<std::string>{"x", "--port", "65536"}).port,
            std::nullopt);
  EXPECT_EQ(parse_hook_options(std::vector<std::string>{"x", " {"}).json_argument, " {");
}

TEST(HookBridge, ReplyTable) {
  struct Case {
    std::optional<std::string> source;
    const char* payload;
    std::string_view want;
  } cases[] = {
      {"Antigravity", R"({"hookEventName":"PreToolUse"})", LEGACY_HOOK_REPLY},
      {"Cursor", R"({"hookEventName":"PreToolUse"})", EMPTY_REPLY},
      {std::nullopt, R"({"hookEventName":"PreToolUse","toolCall":null})", LEGACY_HOOK_REPLY},
      {std::nullopt, R"({"hookEventName":"PreToolUse"})", EMPTY_REPLY},
      {"codex", R"({"hookEventName":"PreToolUse","toolCall":null})", EMPTY_REPLY},
      {"cursor", R"({"hook_event_name":"beforeSubmitPrompt"})", CONTINUE_REPLY},
      {"CURSOR", R"({"hookEventName":"PreToolUse","hook_event_name":"beforeSubmitPrompt"})",
       CONTINUE_REPLY},
      {"Cursorx", R"({"hook_event_name":"beforeSubmitPrompt"})", EMPTY_REPLY},
      {" cursor", R"({"hook_event_name":"beforeSubmitPrompt"})", EMPTY_REPLY},
      {"Cursor", R"({"hook_event_name":"stop"})", EMPTY_REPLY},
      {"Cursor", R"({"hook_event_name":"BeforeSubmitPrompt"})", EMPTY_REPLY},
      {"antigravity", R"({"hookEventName":"pretooluse"})", EMPTY_REPLY},
      {std::nullopt, "[1]", EMPTY_REPLY},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hook_reply_text(c.source, node(c.payload)), c.want) << c.payload;
  EXPECT_EQ(LEGACY_HOOK_REPLY.size(), 149u);
}

namespace {

// Runs the bridge with `input` on a pipe as standard input; returns what it printed.
std::string run_bridge(std::vector<std::string> args, const std::string& input,
                       BridgeSettings settings) {
  std::signal(SIGPIPE, SIG_IGN);  // the bridge may leave input unread
  int in[2], out[2];
  EXPECT_EQ(::pipe(in), 0);
  EXPECT_EQ(::pipe(out), 0);
  std::thread feeder([&] {
    net::write_all(in[1], input);  // may stop early when the bridge stops reading
    ::close(in[1]);
  });
  run_hook_bridge(
      args, [&] { return settings; }, in[0], out[1]);
  ::close(out[1]);
  ::close(in[0]);
  feeder.join();
  std::string printed;
  char buf[512];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) printed.append(buf, n);
  ::close(out[0]);
  return printed;
}

// Accepts connections on a background thread and keeps each request's bytes.
struct CaptureServer {
  net::Fd listener = net::listen_loopback(0);
  uint16_t port = net::local_port(listener.get());
  std::vector<std::string> requests;
  std::thread thread;
  void accept_one() {
    thread = std::thread([this] {
      net::Fd c(::accept(listener.get(), nullptr, nullptr));
      auto reader = net::socket_reader(c.get());
      auto head = http::read_request_head(reader);
      std::string req = head.head.method + " " + head.head.target + "\n";
      auto body = http::read_http_body(reader, head.head.content_length, false, 1 << 20);
      requests.push_back(req + body.body);
      net::write_all(c.get(), "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    });
  }
};

}  // namespace

TEST(HookBridge, PostsTheEventAndPrintsTheReply) {
  CaptureServer server;
  server.accept_one();
  std::string printed = run_bridge(
      {"purrlin", "--hook", "--source", "Claude", "--port", std::to_string(server.port)},
      R"({"hook_event_name":"PreToolUse","tool_name":"Bash","session_id":"s"})", {true, 1});
  server.thread.join();
  EXPECT_EQ(printed, "{}\n");
  ASSERT_EQ(server.requests.size(), 1u);
  const std::string& req = server.requests[0];
  ASSERT_TRUE(req.starts_with("POST /agent/event\n")) << req;
  auto posted = json::Value::parse(req.substr(req.find('\n') + 1));
  EXPECT_EQ(posted["status"], "working");
  EXPECT_EQ(posted["text"], "运行命令中…");
  EXPECT_EQ(posted["source"], "Claude");
}

TEST(HookBridge, EventOptionSkipsStandardInput) {
  CaptureServer server;
  server.accept_one();
  // The input would make a "working" event; --event done must win without reading it.
  std::string printed = run_bridge({"purrlin", "--hook", "--event", "done"},
                                   R"({"status":"working"})", {true, server.port});
  server.thread.join();
  EXPECT_EQ(printed, "{}\n");
  ASSERT_EQ(server.requests.size(), 1u);
  auto posted = json::Value::parse(server.requests[0].substr(server.requests[0].find('\n') + 1));
  EXPECT_EQ(posted["status"], "done");
  EXPECT_EQ(posted["ttlMs"], 6500);
}

TEST(HookBridge, RepliesWhateverHappensToTheEvent) {
  uint16_t closed;
  {
    auto l = net::listen_loopback(0);
    closed = net::local_port(l.get());
  }
  // MCP off, app absent, oversize input, a JSON argument beside input.
  EXPECT_EQ(run_bridge({"p", "--hook", "--source", "antigravity"},
                       R"({"hookEventName":"PreToolUse"})", {false, closed}),
            std::string(LEGACY_HOOK_REPLY) + "\n");
  EXPECT_EQ(run_bridge({"p", "--hook", "--source", "cursor", "--port", std::to_string(closed)},
                       R"({"hook_event_name":"beforeSubmitPrompt"})", {true, 1}),
            "{\"continue\":true}\n");
  std::string big = R"({"hook_event_name":"beforeSubmitPrompt","pad":")" +
                    std::string(MAX_HOOK_STDIN, 'x') + "\"}";
  EXPECT_EQ(run_bridge({"p", "--hook", "--source", "cursor"}, big, {false, closed}), "{}\n");
  EXPECT_EQ(run_bridge({"p", "--hook", "--source", "cursor",
                        R"( {"hook_event_name":"beforeSubmitPrompt"})"},
                       "{}", {false, closed}),
            "{\"continue\":true}\n");
  EXPECT_EQ(run_bridge({"p", "--hook", "--source", "cursor",
                        R"(x{"hook_event_name":"beforeSubmitPrompt"})"},
                       "not json", {false, closed}),
            "{}\n");
}

// Standard input left open after the payload, or trickled without end, never holds the agent.
TEST(HookBridge, InputLeftOpenNeverHoldsTheBridge) {
  std::signal(SIGPIPE, SIG_IGN);
  uint16_t closed;
  {
    auto l = net::listen_loopback(0);
    closed = net::local_port(l.get());
  }
  struct Case {
    std::string payload;
    bool trickle_forever;
    std::string reply;
  } cases[] = {
      {R"({"hook_event_name":"beforeSubmitPrompt","p":"}{"})", false, "{\"continue\":true}\n"},
      {"  [1] ", false, "{}\n"},
      {R"({"hook_event_name":"beforeSubmitPrompt")", true, "{}\n"},
  };
  for (const auto& c : cases) {
    int in[2], out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    net::write_all(in[1], c.payload);
    std::atomic<bool> done{false};
    std::thread trickler([&] {
      while (c.trickle_forever && !done) {
        net::write_all(in[1], " ");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
    run_hook_bridge(
        std::vector<std::string>{"p", "--hook", "--source", "cursor"},
        [&] {
          return BridgeSettings{true, closed};
        },
        in[0], out[1]);
    done = true;
    trickler.join();
    ::close(out[1]);
    std::string printed;
    char buf[512];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) printed.append(buf, n);
    EXPECT_EQ(printed, c.reply) << c.payload;
    for (int fd : {in[0], in[1], out[0]}) ::close(fd);
  }
}
