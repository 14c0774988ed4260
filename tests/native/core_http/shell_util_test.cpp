#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/clock.h"
#include "core/loopback.h"
#include "core/ports.h"

using namespace purrlin;

TEST(ParsePort, Table) {
  struct Case {
    const char* text;
    std::variant<uint16_t, PortError> want;
  } cases[] = {
      {"27420", uint16_t{27420}},
      {"+80", uint16_t{80}},
      {"0", uint16_t{0}},
      {"65535", uint16_t{65535}},
      {"00080", uint16_t{80}},
      {"65536", PortError::TooLarge},
      {"99999999", PortError::TooLarge},
      {"", PortError::Empty},
      {"+", PortError::InvalidDigit},
      {"-1", PortError::InvalidDigit},
      {"8o", PortError::InvalidDigit},
      {"80 ", PortError::InvalidDigit},
      {" 80", PortError::InvalidDigit},
      {"++1", PortError::InvalidDigit},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_port_u16(c.text), c.want) << c.text;
}

TEST(Clock, ProcessClockStartsAtOneAndNeverGoesBack) {
  // This test binary calls clock_ms nowhere else before, so this is the first call.
  uint64_t first = clock::clock_ms();
  EXPECT_EQ(first, 1u);
  uint64_t prev = first;
  for (int i = 0; i < 1000; ++i) {
    uint64_t now = clock::clock_ms();
    EXPECT_GE(now, prev);
    prev = now;
  }
  EXPECT_GT(clock::unix_time_ms(), 1700000000000u);
}

TEST(Clock, InputWithin) {
  EXPECT_FALSE(clock::input_within_ms(2500, 10000, 0));  // no input yet
  EXPECT_TRUE(clock::input_within_ms(2500, 10000, 7500));
  EXPECT_FALSE(clock::input_within_ms(2500, 10001, 7500));
  EXPECT_TRUE(clock::input_within_ms(0, 100, 200));  // a stamp ahead of the clock is fresh
}

TEST(LoopbackClient, WritesEveryByteAndReadsOnce) {
  auto listener = net::listen_loopback(0);
  ASSERT_TRUE(listener.valid());
  uint16_t port = net::local_port(listener.get());
  // Larger than the socket buffers, so the request takes many partial writes while the peer
  // drains it slowly.
  std::string body(4 * 1024 * 1024, 'x');
  std::string received;
  std::thread peer([&] {
    net::Fd c(::accept(listener.get(), nullptr, nullptr));
    std::string want = net::format_post_request(port, "/agent/event", body);
    char buf[65536];
    while (received.size() < want.size()) {
      ssize_t n = ::recv(c.get(), buf, sizeof buf, 0);
      if (n <= 0) break;
      received.append(buf, static_cast<size_t>(n));
    }
    net::write_all(c.get(), "HTTP/1.1 200 OK\r\n\r\n");
  });
  net::PostTimeouts t;
  // The peer is in the same test process and answers once it has read everything: the deadlines
  // only bound a peer that never does, however slowly the process runs.
  t.write = std::chrono::milliseconds(30000);
  t.read = std::chrono::milliseconds(30000);
  auto reply = net::post_json_loopback(port, "/agent/event", body, t);
  peer.join();
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, "HTTP/1.1 200 OK\r\n\r\n");
  EXPECT_EQ(received, net::format_post_request(port, "/agent/event", body));
}

TEST(LoopbackClient, RequestBytesAndClosedPort) {
  EXPECT_EQ(net::format_post_request(27420, "/agent/event", "{\"t\":\"完成\"}"),
            "POST /agent/event HTTP/1.1\r\nHost: 127.0.0.1:27420\r\n"
            "Content-Type: application/json\r\nContent-Length: 14\r\n"
            "Connection: close\r\n\r\n{\"t\":\"完成\"}");
  // A port nobody listens on: refused at once.
  uint16_t port;
  {
    auto l = net::listen_loopback(0);
    port = net::local_port(l.get());
  }
  EXPECT_FALSE(net::post_json_loopback(port, "/agent/event", "{}"));
}

TEST(LoopbackClient, SilentServerIsNotWaitedFor) {
  auto listener = net::listen_loopback(0);
  uint16_t port = net::local_port(listener.get());
  // Accepted by the kernel's backlog but never answered: the read gives up, nothing came.
  auto reply = net::post_json_loopback(port, "/agent/event", "{}");
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, "");
}
