#include "overlay/obs_http.h"

#include <gtest/gtest.h>

#include <set>

#include "overlay/broadcaster.h"

using namespace purrlin;
using namespace purrlin::overlay;

TEST(ObsToken, ThirtyTwoLowerHexDigitsFreshEachTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    auto t = make_session_token();
    ASSERT_TRUE(t);
    ASSERT_EQ(t->size(), 32u);
    for (char c : *t) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << *t;
    seen.insert(*t);
  }
  EXPECT_EQ(seen.size(), 8u);
}

TEST(ObsToken, ConstantTimeEqualityIsPlainEquality) {
  struct Case {
    std::string_view a, b;
    bool equal;
  } cases[] = {
      {"abc", "abc", true},
      {"abc", "abd", false},
      {"abc", "xbc", false},
      {"abc", "abcd", false},
      {"", "", true},
      {"abc", "", false},
      {std::string_view("a\0c", 3), std::string_view("a\0d", 3), false},
  };
  for (const auto& c : cases) EXPECT_EQ(constant_time_eq(c.a, c.b), c.equal) << c.a << "|" << c.b;
}

TEST(ObsToken, HeaderFirstThenFirstNonEmptyQueryValue) {
  const std::string T = "0123456789abcdef0123456789abcdef";
  struct Case {
    std::string target;
    std::optional<std::string> header;
    std::string token;
    bool pass;
  } cases[] = {
      {"/obs/state", T, T, true},
      {"/obs/state", " " + T + " ", T, true},
      {"/obs/state", std::nullopt, T, false},
      {"/obs/state?token=" + T, std::nullopt, T, true},
      {"/obs/state?token=" + T, "wrong", T, true},  // a wrong header falls back to the query
      {"/obs/state?Token=" + T, std::nullopt, T, false},
      {"/obs/state?token=&token=" + T, std::nullopt, T, true},
      {"/obs/state?token=wrong&token=" + T, std::nullopt, T, false},
      {"/obs/state?a=1&token=" + T + "&b", std::nullopt, T, true},
      {"/obs/state?token" + T, std::nullopt, T, false},
      {"/obs/state?token=" + T.substr(0, 31), std::nullopt, T, false},
      {"/obs/state?token=", std::nullopt, "", false},  // no server token: nothing passes
      {"/obs/state", std::string(""), "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(obs_check_token(c.target, c.header, c.token), c.pass)
        << c.target << " header=" << c.header.value_or("<none>");
}

TEST(ObsGate, HostOriginAndFetchSite) {
  struct Case {
    std::optional<std::string> host;
    bool duplicate;
    std::optional<std::string> origin, site;
    bool pass;
  } cases[] = {
      {"127.0.0.1:27421", false, {}, {}, true},
      {"localhost:27421", false, {}, {}, true},
      {"127.0.0.1", false, {}, {}, false},
      {"127.0.0.1:27422", false, {}, {}, false},
      {"evil.example:27421", false, {}, {}, false},  // a rebinding name
      {"127.0.0.1.evil.example:27421", false, {}, {}, false},
      {std::nullopt, false, {}, {}, false},
      {"127.0.0.1:27421", true, {}, {}, false},
      {"127.0.0.1:27421", false, "http://localhost:27421", {}, true},
      {"127.0.0.1:27421", false, "http://localhost:27421/", {}, false},
      {"127.0.0.1:27421", false, "null", {}, false},
      {"127.0.0.1:27421", false, "https://localhost:27421", {}, false},
      {"127.0.0.1:27421", false, "http://localhost:27420", {}, false},
      {"127.0.0.1:27421", false, "http://evil.example:27421", {}, false},
      {"127.0.0.1:27421", false, {}, "same-origin", true},
      {"127.0.0.1:27421", false, {}, "Same-Origin", true},
      {"127.0.0.1:27421", false, {}, "none", true},
      {"127.0.0.1:27421", false, {}, "cross-site", false},
      {"127.0.0.1:27421", false, {}, "same-site", false},
  };
  for (const auto& c : cases) {
    http::RequestHead h;
    h.host = c.host;
    h.duplicate_host = c.duplicate;
    h.origin = c.origin;
    h.sec_fetch_site = c.site;
    EXPECT_EQ(passes_obs_gate(h, 27421), c.pass)
        << c.host.value_or("-") << " " << c.origin.value_or("-") << " " << c.site.value_or("-");
  }
}

TEST(ObsPaths, WardrobeIds) {
  struct Case {
    std::string raw;
    std::optional<std::string> id;
  } cases[] = {
      {"abc-1", "abc-1"},
      {" abc_1 ", "abc_1"},
      {"community%3Aabc-1", "community:abc-1"},
      {"community%3aabc-1", "community:abc-1"},
      {"COMMUNITY:x", "COMMUNITY:x"},
      {"Community:x", std::nullopt},
      {"other:x", std::nullopt},
      {"a..b", std::nullopt},
      {"a/b", std::nullopt},
      {"a%20b", std::nullopt},
      {"community:", std::nullopt},
      {"", std::nullopt},
      {"a.b", std::nullopt},
      {std::string(96, 'a'), std::string(96, 'a')},
      {std::string(97, 'a'), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(obs_wardrobe_id(c.raw), c.id) << c.raw;
}

TEST(ObsPaths, AssetPaths) {
  struct Case {
    std::string target;
    std::optional<std::string> path;
  } cases[] = {
      {"/obs", "obs.html"},
      {"/obs/", "obs.html"},
      {"/", "obs.html"},
      {"/obs?token=x", "obs.html"},
      {"//assets/x.js", "assets/x.js"},
      {"/index.html", "index.html"},
      {"/assets/../x", std::nullopt},
      {"/a%2e", std::nullopt},
      {"/a:b", std::nullopt},
      {"/a\\b", std::nullopt},
      {"/./x", std::nullopt},
      {"/a/./x", std::nullopt},
      {"/a\x01", std::nullopt},
      {"/a\xc2\x85", std::nullopt},  // U+0085
      {"/obs/events/", "obs/events/"},
  };
  for (const auto& c : cases) EXPECT_EQ(obs_asset_path(c.target), c.path) << c.target;
}

TEST(ObsPage, TokenTagAfterTheFirstHead) {
  EXPECT_EQ(
      inject_token_meta("<html><head><title>t</title></head>", "abc"),
      "<html><head>\n<meta name=\"nilo-obs-token\" content=\"abc\" /><title>t</title></head>");
  EXPECT_EQ(inject_token_meta("<html><HEAD>x", "abc"),
            "<meta name=\"nilo-obs-token\" content=\"abc\" />\n<html><HEAD>x");
  EXPECT_EQ(inject_token_meta("<head>\xff", "abc"), "<head>\xff");
}

TEST(ObsStream, FrameAndFixedTexts) {
  EXPECT_EQ(obs_sse_frame("input", "{\"a\":1}"), "event: input\ndata: {\"a\":1}\n\n");
  EXPECT_EQ(obs_sse_frame("x", "a\r\nb\nc\r"), "event: x\ndata: a b c\n\n");
  EXPECT_EQ(SSE_HEAD.size(), 252u);
  EXPECT_EQ(PAGE_CSP.size(), 221u);
  EXPECT_EQ(format_obs_url(0), "http://127.0.0.1:27421/obs");
  EXPECT_EQ(format_obs_url(28000), "http://127.0.0.1:28000/obs");
}

TEST(ObsResponse, FixedHeaderOrderAndHeadWithoutBody) {
  EXPECT_EQ(obs_text("404 Not Found", "Not Found", false),
            "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain; charset=utf-8\r\n"
            "Content-Length: 9\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n"
            "X-Frame-Options: DENY\r\nCross-Origin-Resource-Policy: same-origin\r\n"
            "Connection: close\r\n\r\nNot Found");
  std::string head = obs_text("404 Not Found", "Not Found", true);
  EXPECT_TRUE(head.ends_with("Connection: close\r\n\r\n"));
  EXPECT_NE(head.find("Content-Length: 9\r\n"), std::string::npos);
}

TEST(ObsModel, BinaryGltfVersionTwo) {
  std::string ok("glTF\x02\x00\x00\x00", 8);
  ok.resize(20, '\0');
  EXPECT_TRUE(is_glb_v2(ok));
  std::string v1 = ok;
  v1[4] = 1;
  EXPECT_FALSE(is_glb_v2(v1));
  EXPECT_FALSE(is_glb_v2(ok.substr(0, 19)));
  EXPECT_FALSE(is_glb_v2("glTF"));
}

// ---- mirroring ----

namespace {
struct Mirror {
  std::atomic<uint32_t> count{0};
  Broadcaster b{count};
  std::shared_ptr<StreamQueue> q;
  Mirror() {
    q = b.add_stream();
    b.opened();
  }
  std::vector<std::string> drain() {
    std::vector<std::string> out;
    bool closed = false;
    while (auto f = q->pop(std::chrono::milliseconds(0), closed)) out.push_back(*f);
    return out;
  }
};
}  // namespace

TEST(ObsMirror, NothingIsBuiltWithoutStreams) {
  std::atomic<uint32_t> count{0};
  Broadcaster b(count);
  auto q = b.add_stream();  // registered but not counted as open
  for (int i = 0; i < 1000; ++i) b.broadcast("input", "{}");
  bool closed = false;
  EXPECT_FALSE(q->pop(std::chrono::milliseconds(0), closed));
}

TEST(ObsMirror, PrivacyAndActiveFlags) {
  struct Case {
    std::string payload;
    bool flag;
    std::string sent;
  } privacy[] = {{" true ", true, "true"},
                 {"TRUE", false, "false"},
                 {"1", false, "false"},
                 {"false", false, "false"}};
  for (const auto& c : privacy) {
    Mirror m;
    m.b.forward_privacy(c.payload);
    EXPECT_EQ(m.b.flags().privacy.load(), c.flag) << c.payload;
    EXPECT_EQ(m.drain(), std::vector<std::string>{obs_sse_frame("privacy", c.sent)});
  }
  struct Active {
    std::string payload;
    bool flag;
  } active[] = {{R"({"active":true,"gpuEco":false})", true},
                {R"({"active":"yes"})", false},
                {R"({"active":false})", false},
                {"not json", false},
                {"true", false}};
  for (const auto& c : active) {
    Mirror m;
    m.b.forward_game_active(c.payload);
    m.b.forward_tablet_active(c.payload);
    m.b.forward_gamepad(c.payload);
    EXPECT_EQ(m.b.flags().game_active.load(), c.flag) << c.payload;
    EXPECT_EQ(m.b.flags().tablet_active.load(), c.flag) << c.payload;
    EXPECT_EQ(m.b.flags().gamepad_active.load(), c.flag) << c.payload;
    EXPECT_EQ(m.drain(), (std::vector<std::string>{obs_sse_frame("gameActive", c.payload),
                                                   obs_sse_frame("tabletActive", c.payload),
                                                   obs_sse_frame("gamepad", c.payload)}));
  }
}

TEST(ObsMirror, FullQueueDropsForThatStreamAndDeadOnesArePruned) {
  std::atomic<uint32_t> count{0};
  Broadcaster b(count);
  auto stalled = b.add_stream();
  auto live = b.add_stream();
  auto dead = b.add_stream();
  b.opened();
  b.opened();
  dead->abandon();
  bool closed = false;
  size_t got = 0;
  for (int i = 0; i < 1000; ++i) {
    b.broadcast("input", std::to_string(i));
    if (live->pop(std::chrono::milliseconds(0), closed)) ++got;
  }
  EXPECT_EQ(got, 1000u);
  EXPECT_EQ(b.registered(), 2u);  // the dead one went at the first send
  size_t waiting = 0;
  std::optional<std::string> first;
  while (auto f = stalled->pop(std::chrono::milliseconds(0), closed)) {
    if (!first) first = *f;
    ++waiting;
  }
  EXPECT_EQ(waiting, STREAM_QUEUE_FRAMES);
  EXPECT_EQ(first, obs_sse_frame("input", "0"));
  b.drop_all();
  EXPECT_FALSE(live->pop(std::chrono::milliseconds(0), closed));
  EXPECT_TRUE(closed);
  EXPECT_EQ(b.registered(), 0u);
}

TEST(ObsMirror, OneCopyOfAFrameForEveryStreamAndAFarBehindStreamIsClosed) {
  std::atomic<uint32_t> count{0};
  Broadcaster b(count);
  std::vector<std::shared_ptr<StreamQueue>> queues;
  for (size_t i = 0; i < MAX_OBS_STREAMS; ++i) {
    queues.push_back(b.add_stream());
    b.opened();
  }
  bool closed = false;
  b.broadcast("cats", std::string(1 << 20, 'c'));
  auto first = queues[0]->pop(std::chrono::milliseconds(0), closed);
  ASSERT_TRUE(first);
  for (size_t i = 1; i < queues.size(); ++i)
    EXPECT_EQ(queues[i]->pop(std::chrono::milliseconds(0), closed).get(), first.get()) << i;

  // Stream 0 takes every frame, stream 1 none: it is closed once what waits for it would pass
  // the bound, and the broadcaster forgets it.
  std::string big(STREAM_QUEUE_BYTES / 4, 'c');
  for (int i = 0; i < 5; ++i) {
    b.broadcast("cats", big);
    EXPECT_TRUE(queues[0]->pop(std::chrono::milliseconds(0), closed));
  }
  EXPECT_FALSE(queues[1]->pop(std::chrono::milliseconds(0), closed));
  EXPECT_TRUE(closed);
  EXPECT_EQ(b.registered(), 1u);
  // A single frame larger than the bound still reaches a stream that has nothing waiting.
  b.broadcast("cats", std::string(STREAM_QUEUE_BYTES + 1, 'c'));
  EXPECT_TRUE(queues[0]->pop(std::chrono::milliseconds(0), closed));
}
