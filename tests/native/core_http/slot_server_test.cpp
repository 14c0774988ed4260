#include "core/slot_server.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>

using namespace purrlin;

namespace {

// How many of these threads still run.
size_t still_running(const std::set<pid_t>& tids) {
  size_t n = 0;
  for (pid_t t : tids) n += std::filesystem::exists("/proc/self/task/" + std::to_string(t));
  return n;
}

// The whole answer of one connection that sends nothing.
std::string answer_of(uint16_t port) {
  net::Fd c = net::connect_loopback(port, std::chrono::milliseconds(1000));
  std::string out;
  char buf[64];
  for (ssize_t n; (n = ::recv(c.get(), buf, sizeof buf, 0)) > 0;) out.append(buf, n);
  return out;
}

}  // namespace

// Connections are served by workers that stay: many connections one after another are served by
// no more threads than the slots allow, and stopping the server lets its workers go.
TEST(SlotServer, WorkersServeConnectionAfterConnection) {
  std::mutex lock;
  std::set<pid_t> serving_threads;
  auto server = net::SlotServer::bind(0, 2, [&](net::Connection& c) {
    {
      std::lock_guard l(lock);
      serving_threads.insert(::gettid());
    }
    net::write_all(c.fd, "served");
  });
  ASSERT_TRUE(server);
  std::thread accepting([&] { server->serve(); });
  for (int i = 0; i < 40; ++i) ASSERT_EQ(answer_of(server->port()), "served") << i;
  {
    std::lock_guard l(lock);
    EXPECT_LE(serving_threads.size(), 4u);
  }
  server->stop();
  accepting.join();
  server.reset();
  // Waits for the workers themselves: a sanitizer may start threads of its own meanwhile.
  std::lock_guard l(lock);
  for (int i = 0; i < 6000 && still_running(serving_threads) > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(still_running(serving_threads), 0u);
}
