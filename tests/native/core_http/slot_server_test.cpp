#include "core/slot_server.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

using namespace purrlin;

namespace {

size_t thread_count() {
  size_t n = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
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
  const size_t before = thread_count();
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
  for (int i = 0; i < 400 && thread_count() > before; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(thread_count(), before);
}
