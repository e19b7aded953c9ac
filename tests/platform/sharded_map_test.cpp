/*
 * Checks ShardedMap's single-threaded behaviour first: insert replaces, get returns a copy, and
 * update calls its callback only for a present key. It then checks under threads that readers and
 * walkers never see a value other than twice its key while four writers fill disjoint key ranges.
 * Last, it checks that concurrent increments through update add up exactly.
 */
#include "platform/sharded_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace talvorine {
namespace {

TEST(ShardedMap, InsertGetReplaceUpdate) {
  ShardedMap<std::string, std::vector<int>> map(1000);
  EXPECT_EQ(map.size(), 0u);
  EXPECT_EQ(map.get("TCS"), std::nullopt);

  map.insert("TCS", {1});
  map.insert("INFY", {2});
  // Inserting an existing key replaces its value, so the size stays 2 below.
  map.insert("TCS", {3, 4});  // replaces
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map.get("TCS"), (std::vector<int>{3, 4}));

  auto copy = map.get("INFY");
  copy->push_back(99);
  EXPECT_EQ(map.get("INFY"), std::vector<int>{2}) << "get hands out a copy";

  EXPECT_TRUE(map.update("INFY", [](std::vector<int>& v) { v.push_back(5); }));
  EXPECT_EQ(map.get("INFY"), (std::vector<int>{2, 5}));
  // The callback fails the test if it is called; update must return false for WIPRO without
  // inserting it, which the size check that follows confirms.
  EXPECT_FALSE(map.update("WIPRO", [](std::vector<int>&) { ADD_FAILURE() << "called for a missing key"; }));
  EXPECT_EQ(map.size(), 2u);

  auto keys = map.keys();
  // keys() promises no order, so the test sorts before comparing.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"INFY", "TCS"}));

  int sum = 0;
  map.for_each([&](const std::string&, const std::vector<int>& v) {
    for (int x : v) sum += x;
  });
  EXPECT_EQ(sum, 3 + 4 + 2 + 5);
}

TEST(ShardedMap, ConcurrentWritersReadersAndWalkers) {
  constexpr int kWriters = 4;
  constexpr int kEach = 5000;
  ShardedMap<int, int> map;
  std::atomic<bool> writing{true};
  std::atomic<int> bad_reads{0};

  std::vector<std::jthread> readers;
  for (int r = 0; r < 2; ++r) {
    readers.emplace_back([&] {
      while (writing) {
        // Readers sample every 97th key; a missing key is fine while writers are still running,
        // but a present one must hold k * 2.
        for (int k = 0; k < kWriters * kEach; k += 97) {
          if (auto v = map.get(k); v && *v != k * 2) ++bad_reads;
        }
        map.for_each([&](const int& k, const int& v) {
          if (v != k * 2) ++bad_reads;
        });
      }
    });
  }
  {
    // The writers' jthreads join when this block ends, so every insert is done before writing is
    // set false.
    std::vector<std::jthread> writers;
    for (int w = 0; w < kWriters; ++w) {
      writers.emplace_back([&map, w] {
        for (int i = 0; i < kEach; ++i) {
          const int k = w * kEach + i;
          map.insert(k, k * 2);
        }
      });
    }
  }
  writing = false;
  // Clearing the vector joins the readers, so bad_reads is final when it is checked below.
  readers.clear();

  EXPECT_EQ(bad_reads, 0);
  EXPECT_EQ(map.size(), static_cast<std::size_t>(kWriters * kEach));
  auto keys = map.keys();
  std::sort(keys.begin(), keys.end());
  ASSERT_EQ(keys.size(), static_cast<std::size_t>(kWriters * kEach));
  // Writer w owns keys w * kEach up to w * kEach + kEach - 1, so the sorted keys are exactly 0 to
  // 19999.
  for (int k = 0; k < kWriters * kEach; ++k) ASSERT_EQ(keys[k], k);
}

TEST(ShardedMap, ConcurrentUpdatesOfTheSameKeysAreNotLost) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 500;
  constexpr int kKeys = 100;
  ShardedMap<int, long> counters;
  for (int k = 0; k < kKeys; ++k) counters.insert(k, 0);
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&] {
        for (int r = 0; r < kRounds; ++r) {
          // Every thread increments every key kRounds times; a lost update would leave a counter
          // below 4 * 500 = 2000.
          for (int k = 0; k < kKeys; ++k) counters.update(k, [](long& v) { ++v; });
        }
      });
    }
  }
  for (int k = 0; k < kKeys; ++k) EXPECT_EQ(counters.get(k), kThreads * kRounds) << k;
}

}  // namespace
}  // namespace talvorine
