#include "input/queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace purrlin::input;
using namespace std::chrono_literals;

TEST(InputQueue, SendBlocksWhileFullAndReceiveKeepsOrder) {
  auto q = InputQueue::create(4);
  auto s = q->sender();
  for (int16_t i = 0; i < 4; ++i) ASSERT_TRUE(s.send(raw::Wheel{i}));
  std::atomic<bool> sent{false};
  std::thread producer([&] {
    s.send(raw::Wheel{4});
    sent = true;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(sent.load());  // the fifth waits for room
  for (int16_t i = 0; i < 5; ++i) {
    auto r = q->recv_for(1s);
    ASSERT_EQ(r.status, RecvStatus::Record);
    EXPECT_EQ(std::get<raw::Wheel>(r.record).delta, i);
  }
  producer.join();
  EXPECT_TRUE(sent.load());
}

TEST(InputQueue, TimeoutThenDisconnectWhenTheLastSenderGoes) {
  auto q = InputQueue::create();
  auto a = q->sender();
  auto b = a;
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(q->recv_for(30ms).status, RecvStatus::Timeout);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 30ms);
  a.send(raw::Move{1, 2});
  a = InputSender{};
  EXPECT_EQ(q->recv_for(10ms).status, RecvStatus::Record);  // queued records outlive senders
  EXPECT_EQ(q->recv_for(10ms).status, RecvStatus::Timeout);
  b = InputSender{};
  EXPECT_EQ(q->recv_for(1s).status, RecvStatus::Disconnected);
}

// The app starts its consumer thread before the sources take their sending ends; a consumer that
// looked first took the queue for closed and ended, and no key reached the page for the whole run.
TEST(InputQueue, AConsumerThatStartsBeforeTheSendersWaitsForThem) {
  auto q = InputQueue::create();
  std::atomic<int> got{-1};
  std::atomic<bool> ended{false};
  std::thread consumer([&] {
    for (;;) {
      auto r = q->recv_for(20ms);
      if (r.status == RecvStatus::Disconnected) break;
      if (r.status == RecvStatus::Record) got = std::get<raw::Wheel>(r.record).delta;
    }
    ended = true;
  });
  std::this_thread::sleep_for(60ms);  // several receives with no sending end yet
  {
    auto s = q->sender();
    s.send(raw::Wheel{7});
    while (got.load() < 0 && !ended.load()) std::this_thread::sleep_for(1ms);
  }
  consumer.join();  // ends once the sender made above is gone
  EXPECT_EQ(got.load(), 7);
}

TEST(InputQueue, ClosedReceiverReleasesABlockedSender) {
  auto q = InputQueue::create(1);
  auto s = q->sender();
  s.send(raw::Wheel{1});
  std::thread producer([&] { EXPECT_FALSE(s.send(raw::Wheel{2})); });
  std::this_thread::sleep_for(20ms);
  q->close_receiver();
  producer.join();
}
