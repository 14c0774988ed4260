#include "core/http.h"

#include <gtest/gtest.h>

using namespace purrlin::http;

namespace {

LineResult line_of(std::string_view bytes, size_t max, size_t chunk = 8192) {
  auto r = memory_reader(bytes, chunk);
  return read_http_line(r, max);
}

BodyResult body_of(std::string_view bytes, uint64_t length, bool chunked, uint64_t limit) {
  auto r = memory_reader(bytes, 3);  // small pieces: every read crosses fills
  return read_http_body(r, length, chunked, limit);
}

HeadResult head_of(const std::string& bytes, size_t chunk = 8192) {
  auto r = memory_reader(bytes, chunk);
  return read_request_head(r);
}

}  // namespace

TEST(ReadHttpLine, LimitsEndOfStreamAndUtf8) {
  std::string exact(8191, 'a');
  exact += '\n';
  EXPECT_EQ(line_of(exact, 8192).kind, LineResult::Kind::Line);
  EXPECT_EQ(line_of(exact, 8192).line.size(), 8192u);
  auto over = line_of("b" + exact, 8192);
  EXPECT_EQ(over.kind, LineResult::Kind::Error);
  EXPECT_EQ(over.error, ReadError::LineTooLong);

  EXPECT_EQ(line_of("", 10).kind, LineResult::Kind::End);
  EXPECT_EQ(line_of("GET / HTTP/1.1\r\nrest", 100, 1).line, "GET / HTTP/1.1\r\n");
  EXPECT_EQ(line_of("last", 100).line, "last");
  EXPECT_EQ(line_of("a\xff"
                    "b\n",
                    100)
                .line,
            "a\uFFFDb\n");

  // A failing source is an io error, not an end.
  BufferedReader failing([](char*, size_t) -> long { return -1; });
  auto err = read_http_line(failing, 10);
  EXPECT_EQ(err.kind, LineResult::Kind::Error);
  EXPECT_EQ(err.error, ReadError::Io);
}

TEST(ReadHttpBody, ByLength) {
  auto ok = body_of("hello world", 5, false, 10);
  EXPECT_TRUE(ok.ok);
  EXPECT_EQ(ok.body, "hello");
  EXPECT_TRUE(body_of("", 0, false, 10).ok);

  // Over the limit: refused before a single read.
  int reads = 0;
  BufferedReader counting([&](char*, size_t) -> long {
    ++reads;
    return 0;
  });
  auto big = read_http_body(counting, 11, false, 10);
  EXPECT_EQ(big.error, ReadError::TooLarge);
  EXPECT_EQ(reads, 0);

  auto early_end = body_of("abc", 5, false, 10);
  EXPECT_FALSE(early_end.ok);
  EXPECT_EQ(early_end.error, ReadError::Io);
}

TEST(ReadHttpBody, Chunked) {
  struct Case {
    const char* name;
    std::string bytes;
    uint64_t limit;
    bool ok;
    std::string body;
    ReadError error;
  } cases[] = {
      {"extension ignored", "5;name=x\r\nhello\r\n0\r\n\r\n", 100, true, "hello", {}},
      {"two chunks, plus sign, trailers",
       "+3\r\nabc\r\n2 \r\nde\r\n0\r\nX-T: 1\r\n\r\n",
       100,
       true,
       "abcde",
       {}},
      {"upper-case hex", "A\r\n0123456789\r\n0\r\n", 100, true, "0123456789", {}},
      {"bad size", "zz\r\nhello\r\n0\r\n\r\n", 100, false, "", ReadError::BadChunk},
      {"0x prefix", "0x5\r\nhello\r\n0\r\n\r\n", 100, false, "", ReadError::BadChunk},
      {"empty size", "\r\n", 100, false, "", ReadError::BadChunk},
      {"over the limit", "4\r\nabcd\r\n4\r\nefgh\r\n0\r\n\r\n", 6, false, "", ReadError::TooLarge},
      {"huge size saturates", "4\r\nabcd\r\nffffffffffffffff\r\n", 100, false, "",
       ReadError::TooLarge},
      {"size overflow", "1ffffffffffffffff\r\n", 100, false, "", ReadError::BadChunk},
      {"no size line", "", 100, false, "", ReadError::Eof},
      {"data cut short", "5\r\nhel", 100, false, "", ReadError::Io},
      {"size line too long", std::string(1100, '0') + "\r\n", 100, false, "",
       ReadError::LineTooLong},
  };
  for (const auto& c : cases) {
    auto got = body_of(c.bytes, 999, true, c.limit);
    EXPECT_EQ(got.ok, c.ok) << c.name;
    if (c.ok)
      EXPECT_EQ(got.body, c.body) << c.name;
    else
      EXPECT_EQ(got.error, c.error) << c.name;
  }
}

TEST(ReadHttpBody, ChunkedTooLargeStopsBeforeTheData) {
  std::string bytes = "4\r\nabcd\r\n8\r\n";
  size_t offered = 0;
  std::string rest = "XXXXXXXX\r\n0\r\n\r\n";
  std::string all = bytes + rest;
  BufferedReader r([&](char* buf, size_t) -> long {
    if (offered >= all.size()) return 0;
    buf[0] = all[offered++];
    return 1;
  });
  EXPECT_EQ(read_http_body(r, 0, true, 10).error, ReadError::TooLarge);
  EXPECT_EQ(offered, bytes.size());
}

TEST(ContentType, JsonOrNot) {
  for (const char* yes : {"application/json", "Application/JSON; charset=utf-8",
                          "application/json   ;x=1", " application/json "})
    EXPECT_TRUE(is_json_content_type(std::string_view(yes))) << yes;
  for (const char* no : {"application/json-patch+json", "text/json", "", "application/jsonx"})
    EXPECT_FALSE(is_json_content_type(std::string_view(no))) << no;
  EXPECT_FALSE(is_json_content_type(std::nullopt));
}

TEST(LoopbackHostValue, AcceptedAndRefused) {
  struct Case {
    const char* value;
    const char* host;
    int port;  // -1: none
  } accepted[] = {
      {"127.0.0.1:27420", "127.0.0.1", 27420}, {"LOCALHOST:80", "localhost", 80},
      {"[::1]:27420", "::1", 27420},           {"[::1]", "::1", -1},
      {"localhost", "localhost", -1},          {" 127.0.0.1:65535 ", "127.0.0.1", 65535},
      {"127.0.0.1:00080", "127.0.0.1", 80},
  };
  for (const auto& c : accepted) {
    auto got = parse_loopback_host(c.value);
    ASSERT_TRUE(got) << c.value;
    EXPECT_EQ(got->host, c.host) << c.value;
    EXPECT_EQ(got->port ? int(*got->port) : -1, c.port) << c.value;
  }
  for (const char* bad : {"127.0.0.1:0",
                          "127.0.0.1:",
                          "127.0.0.1:+1",
                          "127.0.0.1:65536",
                          "localhost:80:81",
                          "::1:80",
                          "user@localhost:80",
                          "example.com:80",
                          "[::1]x",
                          "[::1]:",
                          "[::1",
                          "",
                          "localhost :80",
                          "127.0.0.1:80/",
                          "127.0.0.2:80",
                          "localhost\t:80",
                          "127.0.0.1:99999999",
                          "[127.0.0.1]:80",
                          "[localhost]:80",
                          "[127.0.0.1]"})
    EXPECT_FALSE(parse_loopback_host(bad)) << bad;
}

TEST(SplitOnceChar, FirstOccurrence) {
  auto s = split_once_char("a=b=c", '=');
  ASSERT_TRUE(s);
  EXPECT_EQ(s->first, "a");
  EXPECT_EQ(s->second, "b=c");
  EXPECT_FALSE(split_once_char("abc", '='));
  EXPECT_EQ(split_once_char("=", '=')->second, "");
}

TEST(RequestHead, ReadsWhatTheServerNeeds) {
  auto r = head_of(
      "POST /hook?source=Codex&event=Stop HTTP/1.1\r\n"
      "Host: 127.0.0.1:27420\r\n"
      "host: localhost:1\r\n"
      "Content-Length: +12\r\n"
      "Transfer-Encoding: gzip, Chunked\r\n"
      "Origin: a\r\nORIGIN: b\r\n"
      "Sec-Fetch-Site: none\r\n"
      "Content-Type: application/json\r\n"
      "no colon here\r\n"
      "\r\nBODY",
      1);
  ASSERT_EQ(r.kind, HeadResult::Kind::Ok);
  EXPECT_EQ(r.head.method, "POST");
  EXPECT_EQ(r.head.path, "/hook");
  EXPECT_EQ(r.head.query, "source=Codex&event=Stop");
  EXPECT_EQ(r.head.content_length, 12u);
  EXPECT_TRUE(r.head.chunked);
  EXPECT_EQ(r.head.host, "127.0.0.1:27420");
  EXPECT_TRUE(r.head.duplicate_host);
  EXPECT_EQ(r.head.origin, "b");
  EXPECT_EQ(r.head.sec_fetch_site, "none");
  EXPECT_EQ(r.head.content_type, "application/json");
}

TEST(RequestHead, OddValues) {
  struct Case {
    const char* header;
    uint64_t length;
  } cases[] = {{"Content-Length: abc", 0},
               {"Content-Length: -5", 0},
               {"Content-Length: 99999999999999999999999", 0},
               {"Content-Length : 5", 0},  // the name is not trimmed
               {"content-LENGTH:7", 7}};
  for (const auto& c : cases) {
    auto r = head_of(std::string("GET / HTTP/1.1\r\n") + c.header + "\r\n\r\n");
    ASSERT_EQ(r.kind, HeadResult::Kind::Ok) << c.header;
    EXPECT_EQ(r.head.content_length, c.length) << c.header;
  }
  EXPECT_FALSE(head_of("GET /x HTTP/1.1\r\n\r\n").head.query);
  EXPECT_EQ(head_of("GET /x? HTTP/1.1\r\n\r\n").head.query, "");
  // Only space and tab part the words of the request line: U+0085 and U+00A0 stay in the target.
  EXPECT_EQ(head_of("GET /\xC2\x85x HTTP/1.1\r\n\r\n").head.target, "/\xC2\x85x");
  EXPECT_EQ(head_of("GET /a\xC2\xA0"
                    "b\tHTTP/1.1\r\n\r\n")
                .head.target,
            "/a\xC2\xA0"
            "b");
  // End of stream inside the head ends the head.
  EXPECT_EQ(head_of("GET / HTTP/1.1\r\nHost: x").kind, HeadResult::Kind::Ok);
}

TEST(RequestHead, Limits) {
  std::string head = "GET / HTTP/1.1\r\n";
  for (int i = 0; i < 63; ++i) head += "X-H: " + std::to_string(i) + "\r\n";
  EXPECT_EQ(head_of(head + "\r\n").kind, HeadResult::Kind::Ok);
  EXPECT_EQ(head_of(head + "X-H: 64\r\n\r\n").kind, HeadResult::Kind::TooManyHeaders);

  std::string long_line = "X-L: " + std::string(8193 - 7, 'a') + "\r\n";  // 8193 bytes
  ASSERT_EQ(long_line.size(), 8193u);
  EXPECT_EQ(head_of("GET / HTTP/1.1\r\n" + long_line + "\r\n").kind,
            HeadResult::Kind::HeaderLineTooLong);
  std::string fits = "X-L: " + std::string(8192 - 7, 'a') + "\r\n";
  EXPECT_EQ(head_of("GET / HTTP/1.1\r\n" + fits + "\r\n").kind, HeadResult::Kind::Ok);

  for (std::string bad : {std::string(""), std::string("\r\n"), std::string("   \r\n"),
                          std::string("GET\r\n"), "GET /" + std::string(8200, 'a') + "\r\n\r\n"})
    EXPECT_EQ(head_of(bad).kind, HeadResult::Kind::Close) << bad.substr(0, 20);
}

TEST(Response, ExactBytes) {
  EXPECT_EQ(format_response("204 No Content", "text/plain", "", ""),
            "HTTP/1.1 204 No Content\r\nContent-Type: text/plain\r\nContent-Length: 0\r\n"
            "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n"
            "Connection: close\r\n\r\n");
  EXPECT_EQ(format_response("405 Method Not Allowed", "application/json", "Allow: POST, DELETE\r\n",
                            "{\"é\":1}"),
            "HTTP/1.1 405 Method Not Allowed\r\nContent-Type: application/json\r\n"
            "Content-Length: 8\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n"
            "Allow: POST, DELETE\r\nConnection: close\r\n\r\n{\"é\":1}");
}
