// The task runtime: a fixed-size pool of worker threads that runs spawned
// tasks while the main thread runs the program itself.
//
// Tasks are cancelled cooperatively: each receives a stop_token that is
// triggered at shutdown, and the blocking calls a task makes (sleep_for, the
// channels' send and recv) take that token and return at once when it fires.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace talvorine {

// The environment variable that sets the number of worker threads.
inline constexpr const char* kWorkerThreadsVar = "TALVORINE_WORKER_THREADS";

// The worker count for a value of kWorkerThreadsVar (nullptr when it is
// unset: the number of logical processors, at least 1), or the diagnostic
// that explains why the value is refused.
std::variant<std::size_t, std::string> parse_worker_count(const char* value_or_null);

// The worker count from the environment; panics with the diagnostic when the
// variable holds an invalid value.
std::size_t worker_count_from_env();

using Task = std::function<void(std::stop_token)>;

class Runtime {
 public:
  // A runtime with at most `workers` (> 0) worker threads. Threads start on
  // demand, when a spawned task finds no idle worker. The runtime becomes the
  // process's current runtime (see the free `spawn`) unless one already is.
  explicit Runtime(std::size_t workers);
  ~Runtime();  // shuts down
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Queues `task` to run on a worker. After shutdown the task is dropped
  // without running.
  void spawn(Task task);

  // Stops accepting work, requests stop on every running task, drops queued
  // tasks without running them and joins the workers. Idempotent. Must not
  // be called from a task.
  void shutdown();

  std::size_t worker_count() const { return max_workers_; }

 private:
  void work();

  const std::size_t max_workers_;
  std::stop_source tasks_stop_;  // handed to every task
  std::mutex mutex_;
  std::condition_variable wake_;  // a task was queued or shutdown began
  std::deque<Task> queue_;
  std::vector<std::jthread> workers_;
  std::size_t idle_ = 0;  // workers waiting for a task
  bool stopping_ = false;
  std::mutex shutdown_mutex_;
};

// Spawns on the current runtime; panics when there is none.
void spawn(Task task);

// Sleeps for `d`. Returns true when the full time has elapsed, false as soon
// as stop is requested on `st` (at once if it already was).
bool sleep_for(std::stop_token st, std::chrono::nanoseconds d);

}  // namespace talvorine
