/*
 * Tests the bounded channel, the broadcast channel and their use inside Runtime by driving senders
 * and receivers from the test thread, std::async tasks, jthreads and runtime tasks. A sender is
 * copied into each thread with tx = tx, so the channel stays open until every copy is gone, and
 * tests drop the local sender by moving it into an inner scope. Stop tokens end blocked waits: a
 * stopped bounded wait returns false or nullopt and leaves the channel open, while a stopped
 * broadcast receive reports Closed. Blocking expectations are checked against steady_clock or
 * bounded future waits.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/bounded_channel.h"
#include "platform/broadcast.h"
#include "platform/runtime.h"

namespace talvorine {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// ---- bounded channel ----

TEST(BoundedChannel, DeliversInOrderAndDrainsAfterSendersClose) {
  // Capacity 4 lets all four sends finish before anything is received.
  auto [tx, rx] = bounded_channel<int>(4);
  auto tx2 = tx;
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(tx.send(i));
  ASSERT_TRUE(tx2.send(4));
  EXPECT_EQ(rx.try_recv(), 1);
  { auto gone = std::move(tx); }
  // tx2 still shares the channel, so dropping tx alone must not close it.
  EXPECT_FALSE(rx.is_closed()) << "a sender is still alive";
  { auto gone = std::move(tx2); }
  // Both senders are gone, but 2, 3 and 4 are still buffered, so the receiver is closed only once
  // it has drained them.
  EXPECT_FALSE(rx.is_closed()) << "values are still buffered";
  EXPECT_EQ(rx.recv(), 2);
  EXPECT_EQ(rx.recv_for(1s), 3);
  EXPECT_EQ(rx.recv(), 4);
  // With no sender left and an empty buffer, recv returns nullopt instead of blocking.
  EXPECT_EQ(rx.recv(), std::nullopt);
  EXPECT_EQ(rx.try_recv(), std::nullopt);
  EXPECT_TRUE(rx.is_closed());
}

TEST(BoundedChannel, EmptyIsNotClosed) {
  auto [tx, rx] = bounded_channel<std::string>(1);
  EXPECT_EQ(rx.try_recv(), std::nullopt);
  EXPECT_FALSE(rx.is_closed());
  const auto t0 = Clock::now();
  EXPECT_EQ(rx.recv_for(10ms), std::nullopt);
  // An open but empty channel makes recv_for wait out its whole timeout rather than return early.
  EXPECT_GE(Clock::now() - t0, 10ms);
  EXPECT_FALSE(rx.is_closed());
}

TEST(BoundedChannel, CarriesMoveOnlyValues) {
  // A unique_ptr payload proves that send and recv move values.
  auto [tx, rx] = bounded_channel<std::unique_ptr<int>>(2);
  ASSERT_TRUE(tx.send(std::make_unique<int>(7)));
  auto got = rx.recv();
  ASSERT_TRUE(got && *got);
  EXPECT_EQ(**got, 7);
}

TEST(BoundedChannel, BlockedSenderWakesWhenReceiverIsDropped) {
  auto [tx, rx] = bounded_channel<int>(1);
  ASSERT_TRUE(tx.send(1));
  std::promise<void> sending;
  // The buffer of 1 already holds 1, so this copied sender's send(2) has to block.
  std::future<bool> sent = std::async(std::launch::async, [&, tx = tx] {
    sending.set_value();
    return tx.send(2);
  });
  // Waiting here ensures the task has reached send before the timing checks.
  sending.get_future().wait();
  // Not needed for correctness (a sender that arrives late sees the closed
  // channel at once); it makes the wake-up path the one usually exercised.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(sent.wait_for(0s), std::future_status::timeout) << "send did not block on a full buffer";
  { auto gone = std::move(rx); }
  // Dropping the only receiver must wake the blocked sender, which then reports failure.
  ASSERT_EQ(sent.wait_for(5s), std::future_status::ready);
  EXPECT_FALSE(sent.get());
  EXPECT_TRUE(tx.is_closed());
  EXPECT_FALSE(tx.send(3));
}

TEST(BoundedChannel, StopWakesBlockedSenderAndReceiver) {
  auto [tx, rx] = bounded_channel<int>(1);
  ASSERT_TRUE(tx.send(1));
  std::promise<bool> send_result;
  // request_stop must end the blocked send with false; the full buffer stays full.
  std::jthread sender([&, tx = tx](std::stop_token st) { send_result.set_value(tx.send(2, st)); });
  sender.request_stop();
  EXPECT_FALSE(send_result.get_future().get());

  EXPECT_EQ(rx.recv(), 1);
  std::promise<std::optional<int>> recv_result;
  // The buffer was drained just above and tx is still alive, so this recv blocks until stopped.
  std::jthread receiver([&](std::stop_token st) { recv_result.set_value(rx.recv(st)); });
  receiver.request_stop();
  EXPECT_EQ(recv_result.get_future().get(), std::nullopt);
  EXPECT_FALSE(rx.is_closed()) << "stopping a wait does not close the channel";
}

TEST(BoundedChannel, ManyProducersKeepTheirOwnOrder) {
  constexpr int kProducers = 4;
  constexpr int kEach = 2000;
  // Eight slots against 8000 items keep the producers blocking and interleaving.
  auto [tx, rx] = bounded_channel<std::pair<int, int>>(8);
  std::vector<std::jthread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([p, tx = tx] {
      for (int i = 0; i < kEach; ++i) ASSERT_TRUE(tx.send({p, i}));
    });
  }
  { auto gone = std::move(tx); }
  // next[p] is the index expected next from producer p; only each producer's own order is
  // promised, not the global order.
  std::vector<int> next(kProducers, 0);
  int total = 0;
  // recv returns nullopt once every producer's sender copy is gone and the buffer is empty.
  while (auto item = rx.recv()) {
    auto [p, i] = *item;
    ASSERT_EQ(i, next[p]) << "producer " << p;
    ++next[p];
    ++total;
  }
  EXPECT_EQ(total, kProducers * kEach);
}

// ---- broadcast channel ----

TEST(Broadcast, SubscribersSeeOnlyValuesSentAfterSubscribing) {
  auto [tx, early] = broadcast_channel<std::string>(16);
  // send returns how many receivers it reached: 1 now, then 2 after the subscribe below.
  EXPECT_EQ(tx.send("one"), 1u);
  auto late = tx.subscribe();
  EXPECT_EQ(tx.receiver_count(), 2u);
  EXPECT_EQ(tx.send("two"), 2u);

  auto first = early.recv();
  ASSERT_EQ(first.status, RecvStatus::Value);
  EXPECT_EQ(first.value, "one");
  EXPECT_EQ(early.recv().value, "two");
  // Empty rather than Closed, because tx is still alive.
  EXPECT_EQ(early.try_recv().status, RecvStatus::Empty);

  auto got = late.try_recv();
  ASSERT_EQ(got.status, RecvStatus::Value);
  EXPECT_EQ(got.value, "two");
  EXPECT_EQ(late.recv_for(5ms).status, RecvStatus::Empty);
}

TEST(Broadcast, SendWithoutReceiversIsDropped) {
  auto [tx, rx] = broadcast_channel<int>(4);
  { auto gone = std::move(rx); }
  EXPECT_EQ(tx.receiver_count(), 0u);
  // Sent with no receiver, the value is kept for nobody: the later subscriber sees Empty.
  EXPECT_EQ(tx.send(1), 0u);
  auto later = tx.subscribe();
  EXPECT_EQ(later.try_recv().status, RecvStatus::Empty);
  EXPECT_EQ(tx.send(2), 1u);
  EXPECT_EQ(later.try_recv().value, 2);
}

TEST(Broadcast, LaggingReceiverIsToldHowManyItLost) {
  // Capacity 2 with 5 sends leaves only 3 and 4 for slow, so it has lost 5 - 2 = 3 values.
  auto [tx, slow] = broadcast_channel<int>(2);
  auto fast = tx.subscribe();
  for (int i = 0; i < 5; ++i) {
    tx.send(i);
    EXPECT_EQ(fast.try_recv().value, i) << "a receiver that keeps up never lags";
  }
  auto lag = slow.recv();
  EXPECT_EQ(lag.status, RecvStatus::Lagged);
  EXPECT_EQ(lag.skipped, 3u);
  // A Lagged result carries no value; the next recv resumes at the oldest value still kept.
  EXPECT_FALSE(lag.value);
  EXPECT_EQ(slow.recv().value, 3);
  EXPECT_EQ(slow.recv().value, 4);
  EXPECT_EQ(slow.try_recv().status, RecvStatus::Empty);
}

TEST(Broadcast, ClosedAfterEverySenderGoneAndDrained) {
  auto [tx, rx] = broadcast_channel<int>(4);
  auto tx2 = tx;
  tx.send(1);
  { auto gone = std::move(tx); }
  tx2.send(2);
  { auto gone = std::move(tx2); }
  EXPECT_EQ(rx.recv().value, 1);
  EXPECT_EQ(rx.recv_for(1s).value, 2);
  // Closed comes only after the last sender is gone and every buffered value is read; each receive
  // call reports it alike.
  EXPECT_EQ(rx.recv().status, RecvStatus::Closed);
  EXPECT_EQ(rx.try_recv().status, RecvStatus::Closed);
  EXPECT_EQ(rx.recv_for(1s).status, RecvStatus::Closed);
}

TEST(Broadcast, BlockedReceiverWakesOnSendAndOnStop) {
  auto [tx, rx] = broadcast_channel<int>(4);
  // This receive blocks in its task until send(9) below.
  auto waiting = std::async(std::launch::async, [&] { return rx.recv(); });
  tx.send(9);
  EXPECT_EQ(waiting.get().value, 9);

  std::promise<RecvStatus> stopped;
  std::jthread receiver([&](std::stop_token st) { stopped.set_value(rx.recv(st).status); });
  receiver.request_stop();
  // Unlike the bounded channel, a stopped broadcast receive reports Closed.
  EXPECT_EQ(stopped.get_future().get(), RecvStatus::Closed);
}

TEST(Broadcast, EveryReceiverGetsEveryValueFromConcurrentSenders) {
  constexpr int kSenders = 2;
  constexpr int kEach = 1000;
  constexpr int kReceivers = 3;
  // Capacity equals the total sent, so no receiver can lag; a Lagged result returns -1 and fails.
  auto [tx, first] = broadcast_channel<std::pair<int, int>>(kSenders * kEach);
  std::vector<BroadcastReceiver<std::pair<int, int>>> receivers;
  receivers.push_back(std::move(first));
  for (int r = 1; r < kReceivers; ++r) receivers.push_back(tx.subscribe());

  std::vector<std::future<int>> counts;
  for (auto& rx : receivers) {
    counts.push_back(std::async(std::launch::async, [&rx] {
      std::vector<int> next(kSenders, 0);
      int total = 0;
      for (;;) {
        auto got = rx.recv();
        if (got.status == RecvStatus::Closed) return total;
        if (got.status != RecvStatus::Value) return -1;
        auto [s, i] = *got.value;
        // Each sender's values must arrive in its own order.
        if (i != next[s]++) return -1;
        ++total;
      }
    }));
  }
  {
    // Leaving this scope joins every sender thread before tx is dropped, so all 2000 values are
    // sent first.
    std::vector<std::jthread> senders;
    for (int s = 0; s < kSenders; ++s) {
      senders.emplace_back([s, tx = tx] {
        for (int i = 0; i < kEach; ++i) tx.send({s, i});
      });
    }
  }
  { auto gone = std::move(tx); }
  for (auto& count : counts) EXPECT_EQ(count.get(), kSenders * kEach);
}

// ---- channels inside the runtime ----

TEST(RuntimeWithChannels, ShutdownDoesNotWaitOnTasksBlockedInChannels) {
  // One task blocks sending into a full channel, one receiving from an empty channel and one on a
  // broadcast nothing is sent to.
  auto [full_tx, full_rx] = bounded_channel<int>(1);
  ASSERT_TRUE(full_tx.send(0));
  auto [empty_tx, empty_rx] = bounded_channel<int>(1);
  auto [alerts_tx, alerts_rx] = broadcast_channel<int>(4);

  std::promise<bool> send_result;
  std::promise<std::optional<int>> recv_result;
  std::promise<RecvStatus> broadcast_result;
  // One promise a task rather than a std::latch: where the C++ library has no
  // futex to wait on, a latch's wait can miss its count reaching zero.
  std::promise<void> started[3];
  // Tasks are std::function, which must be copyable: move-only receivers go in
  // through a shared pointer.
  auto empty = std::make_shared<Receiver<int>>(std::move(empty_rx));
  auto alerts = std::make_shared<BroadcastReceiver<int>>(std::move(alerts_rx));
  Runtime rt(3);
  rt.spawn([&, tx = full_tx](std::stop_token st) {
    started[0].set_value();
    send_result.set_value(tx.send(1, st));
  });
  rt.spawn([&, empty](std::stop_token st) {
    started[1].set_value();
    recv_result.set_value(empty->recv(st));
  });
  rt.spawn([&, alerts](std::stop_token st) {
    started[2].set_value();
    broadcast_result.set_value(alerts->recv(st).status);
  });
  // Shutdown must start only after every task has reached its blocking call.
  for (auto& s : started) s.get_future().wait();

  const auto t0 = Clock::now();
  // Shutdown has to stop these waits rather than wait on them; each task then records a stopped
  // result.
  rt.shutdown();
  EXPECT_LT(Clock::now() - t0, 10s);
  EXPECT_FALSE(send_result.get_future().get());
  EXPECT_EQ(recv_result.get_future().get(), std::nullopt);
  EXPECT_EQ(broadcast_result.get_future().get(), RecvStatus::Closed);
}

}  // namespace
}  // namespace talvorine
