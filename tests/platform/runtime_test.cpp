/*
 * Tests the worker-thread setting and the task runtime. parse_worker_count turns the
 * TALVORINE_WORKER_THREADS text into a count or a diagnostic string, and worker_count_from_env
 * reads the variable and panics on a diagnostic. Runtime tests spawn tasks that take a stop_token,
 * both through a Runtime and through the free spawn. They check concurrency across workers,
 * spawning from inside a task, shutdown waking sleepers and dropping queued tasks, and panics when
 * no runtime exists or a task throws. sleep_for reports whether it slept the full time.
 */
#include "platform/runtime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/test_system.h"

namespace talvorine {
namespace {

using namespace std::chrono_literals;
// Death-test messages are matched as substrings, not regular expressions:
// the POSIX regex functions that gtest would call are shadowed by the regex
// library this program links, which breaks them under the sanitizers.
using ::testing::HasSubstr;
using Clock = std::chrono::steady_clock;

struct CountCase {
  const char* value;
  std::size_t count;
};

// A leading '+' and leading zeros are accepted, and the largest 64-bit unsigned value still fits.
TEST(ParseWorkerCount, AcceptsUnsignedDecimals) {
  const CountCase cases[] = {
      {"1", 1},
      {"+3", 3},
      {"007", 7},
      {"18446744073709551615", 18446744073709551615ull},
  };
  for (const auto& c : cases) {
    auto parsed = parse_worker_count(c.value);
    ASSERT_TRUE(std::holds_alternative<std::size_t>(parsed)) << c.value;
    EXPECT_EQ(std::get<std::size_t>(parsed), c.count) << c.value;
  }
}

// The processors the process may run on: under `taskset -c 0,1` that is 2,
// whatever the machine has.
TEST(ParseWorkerCount, UnsetMeansLogicalProcessorsOfTheProcess) {
  // A null pointer stands for an unset variable.
  auto parsed = parse_worker_count(nullptr);
  ASSERT_TRUE(std::holds_alternative<std::size_t>(parsed));
  EXPECT_EQ(std::get<std::size_t>(parsed), testing::processors_of_process());
}

struct RejectCase {
  const char* value;
  const char* diagnostic;
};

// Zero gets its own message, even as "+0". An empty value or a lone '+' has no digits, and signs,
// blanks, newlines and non-ASCII digits are invalid digits. The shown value is escaped, so "4\n"
// appears with a backslash-n. Bytes that are not UTF-8 get a separate message instead of the digit
// error.
TEST(ParseWorkerCount, RejectsWithDiagnostic) {
  const RejectCase cases[] = {
      {"0", "TALVORINE_WORKER_THREADS cannot be set to 0"},
      {"+0", "TALVORINE_WORKER_THREADS cannot be set to 0"},
      {"-1", R"(TALVORINE_WORKER_THREADS must be an unsigned decimal integer, got "-1" (invalid digit))"},
      {"", R"(TALVORINE_WORKER_THREADS must be an unsigned decimal integer, got "" (no digits))"},
      {"+", R"(TALVORINE_WORKER_THREADS must be an unsigned decimal integer, got "+" (no digits))"},
      {"-", R"(TALVORINE_WORKER_THREADS must be an unsigned decimal integer, got "-" (invalid digit))"},
      {"++3", R"(TALVORINE_WORKER_THREADS must be an unsigned decimal integer, got "++3" (invalid digit))"},
      {"abc", R"(TALVORINE_WORKER_THREADS must be an unsigned decimal integer, got "abc" (invalid digit))"},
      {" 4", R"(TALVORINE_WORKER_THREADS must be an unsigned decimal integer, got " 4" (invalid digit))"},
      {"4\n", R"(TALVORINE_WORKER_THREADS must be an unsigned decimal integer, got "4\n" (invalid digit))"},
      {"\u0663", "TALVORINE_WORKER_THREADS must be an unsigned decimal integer, got \"\u0663\" (invalid digit)"},
      {"18446744073709551616",
       R"(TALVORINE_WORKER_THREADS must be an unsigned decimal integer, got "18446744073709551616" (number too large))"},
      {"99999999999999999999999",
       R"(TALVORINE_WORKER_THREADS must be an unsigned decimal integer, got "99999999999999999999999" (number too large))"},
      {"4\xff", "TALVORINE_WORKER_THREADS must be valid Unicode"},
      {"\xc0\xb4", "TALVORINE_WORKER_THREADS must be valid Unicode"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_worker_count(c.value);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.value;
    EXPECT_EQ(std::get<std::string>(parsed), c.diagnostic);
  }
}

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
 public:
  // The old value is saved before overwriting, and an empty old_ makes the destructor unset the
  // variable. name_ is kept as a pointer, so the name must outlive the object.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    testing::set_env(name, value);
  }
  ~ScopedEnv() {
    if (old_) {
      testing::set_env(name_, *old_);
    } else {
      testing::unset_env(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(WorkerCountFromEnv, ReadsTheVariable) {
  ScopedEnv env(kWorkerThreadsVar, "+5");
  EXPECT_EQ(worker_count_from_env(), 5u);
}

// The bad value is set inside the death statement, so only the child process sees it.
TEST(WorkerCountFromEnvDeathTest, InvalidValuePanicsNamingTheVariable) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        testing::set_env(kWorkerThreadsVar, "abc");
        worker_count_from_env();
      },
      HasSubstr("panic: TALVORINE_WORKER_THREADS must be an unsigned decimal integer, got \"abc\""));
  EXPECT_DEATH(
      {
        testing::set_env(kWorkerThreadsVar, "0");
        worker_count_from_env();
      },
      HasSubstr("panic: TALVORINE_WORKER_THREADS cannot be set to 0"));
}

// Counts arrivals; lets each arriving thread wait, bounded in time, until
// `expected` threads have arrived.
class Rendezvous {
 public:
  explicit Rendezvous(int expected) : expected_(expected) {}
  bool arrive_and_wait(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    ++arrived_;
    // Waking earlier arrivals lets them recheck the count, and the timed predicate wait returns
    // false instead of hanging when some task never arrives.
    cv_.notify_all();
    return cv_.wait_for(lock, limit, [&] { return arrived_ >= expected_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int arrived_ = 0;
  const int expected_;
};

// Each task reports its thread id, or a default id if the rendezvous timed out. Four distinct ids,
// none of them the test thread's, show the tasks ran at once on separate workers.
TEST(Runtime, SpawnedTasksRunConcurrentlyOnWorkers) {
  constexpr int kTasks = 4;
  Runtime rt(kTasks);
  EXPECT_EQ(rt.worker_count(), 4u);
  // Every task waits for all the others: this only completes when all of them
  // run at the same time, each on its own worker thread.
  Rendezvous all(kTasks);
  std::promise<std::thread::id> ids[kTasks];
  std::future<std::thread::id> done[kTasks];
  for (int i = 0; i < kTasks; ++i) {
    done[i] = ids[i].get_future();
    spawn([&all, &id = ids[i]](std::stop_token) {
      id.set_value(all.arrive_and_wait(5s) ? std::this_thread::get_id() : std::thread::id{});
    });
  }
  std::set<std::thread::id> threads;
  for (auto& f : done) threads.insert(f.get());
  EXPECT_EQ(threads.count(std::thread::id{}), 0u) << "a task waited in vain for the others";
  EXPECT_EQ(threads.size(), 4u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(Runtime, TaskCanSpawnAnotherTask) {
  Runtime rt(1);
  std::promise<int> inner;
  // With one worker, the inner task can only run after the outer one returns, and the free spawn
  // must reach this runtime.
  rt.spawn([&](std::stop_token) { spawn([&](std::stop_token) { inner.set_value(42); }); });
  EXPECT_EQ(inner.get_future().get(), 42);
}

TEST(Runtime, ShutdownWakesSleepingTaskAtOnce) {
  Runtime rt(2);
  std::promise<void> started;
  std::promise<bool> slept_fully;
  std::atomic<bool> after_sleep{false};
  rt.spawn([&](std::stop_token st) {
    started.set_value();
    const bool full = sleep_for(st, 30s);
    slept_fully.set_value(full);
    if (!full) return;
    after_sleep = true;
  });
  started.get_future().wait();
  const auto t0 = Clock::now();
  // Shutdown returning well under the 30s sleep shows the stop token woke the task, and the ready
  // result shows shutdown waited for it to finish.
  rt.shutdown();
  const auto took = Clock::now() - t0;
  EXPECT_LT(took, 10s) << "the task slept on";
  auto result = slept_fully.get_future();
  ASSERT_EQ(result.wait_for(0s), std::future_status::ready) << "the task did not finish";
  EXPECT_FALSE(result.get());
  EXPECT_FALSE(after_sleep);
}

TEST(Runtime, ShutdownDropsQueuedTasksWithoutRunningThem) {
  Runtime rt(1);
  std::promise<void> started;
  rt.spawn([&](std::stop_token st) {
    started.set_value();
    sleep_for(st, 30s);
  });
  started.get_future().wait();
  // The only worker is busy, so this one stays queued.
  auto queued = std::make_shared<std::atomic<bool>>(false);
  rt.spawn([queued](std::stop_token) { *queued = true; });
  rt.shutdown();
  EXPECT_FALSE(*queued);
  // A use count of one means the dropped task's closure, with its copy of the pointer, was
  // destroyed.
  EXPECT_EQ(queued.use_count(), 1) << "the dropped task still holds its captures";

  // After shutdown, spawn neither runs the task nor keeps its closure.
  rt.spawn([queued](std::stop_token) { *queued = true; });
  EXPECT_FALSE(*queued);
  EXPECT_EQ(queued.use_count(), 1);
  rt.shutdown();  // a second shutdown does nothing
}

TEST(RuntimeDeathTest, SpawnWithoutRuntimePanics) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(spawn([](std::stop_token) {}), HasSubstr("panic: spawn called while no runtime exists"));
}

TEST(RuntimeDeathTest, ExceptionInTaskPanics) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The sleep with a default token keeps the child alive until the worker's panic ends it. The
  // message carries the exception's text.
  EXPECT_DEATH(
      {
        Runtime rt(1);
        rt.spawn([](std::stop_token) { throw std::runtime_error("boom"); });
        sleep_for({}, 10s);
      },
      HasSubstr("panic: a spawned task failed: boom"));
}

// With an empty token, sleep_for returns true, and at once for zero or negative durations.
TEST(SleepFor, SleepsTheFullTimeWithoutStop) {
  const auto t0 = Clock::now();
  EXPECT_TRUE(sleep_for({}, 20ms));
  EXPECT_GE(Clock::now() - t0, 20ms);
  EXPECT_TRUE(sleep_for({}, 0ns));
  EXPECT_TRUE(sleep_for({}, -5s));
}

TEST(SleepFor, ReturnsAtOnceWhenStopped) {
  std::stop_source stop;
  stop.request_stop();
  const auto t0 = Clock::now();
  // An already-stopped token returns false at once, even for the largest duration.
  EXPECT_FALSE(sleep_for(stop.get_token(), std::chrono::nanoseconds::max()));
  EXPECT_LT(Clock::now() - t0, 10s);
}

TEST(SleepFor, WakesWhenStopIsRequestedFromAnotherThread) {
  std::promise<bool> result;
  // The jthread passes its own stop token, and a stop requested before or during the sleep both
  // give false.
  std::jthread sleeper([&](std::stop_token st) { result.set_value(sleep_for(st, std::chrono::hours(1))); });
  sleeper.request_stop();
  auto f = result.get_future();
  ASSERT_EQ(f.wait_for(5s), std::future_status::ready);
  EXPECT_FALSE(f.get());
}

}  // namespace
}  // namespace talvorine
