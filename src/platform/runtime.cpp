#include "platform/runtime.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <limits>
#include <string_view>
#include <system_error>

#include "platform/error.h"
#include "platform/format.h"
#include "platform/process.h"
#include "platform/sync_detail.h"
#include "platform/text.h"

namespace talvorine {

namespace {

// Why `text` is not an unsigned decimal integer (digits, one optional
// leading '+'), or an empty string when it is one; the value goes to `out`.
std::string_view parse_unsigned(std::string_view text, std::uint64_t& out) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return "no digits";
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return "invalid digit";
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return "number too large";
    value = value * 10 + digit;
  }
  if (value > std::numeric_limits<std::size_t>::max()) return "number too large";
  out = value;
  return {};
}

// The process's current runtime: the first one constructed that still exists.
std::mutex g_current_mutex;
Runtime* g_current = nullptr;

}  // namespace

std::variant<std::size_t, std::string> parse_worker_count(const char* value_or_null) {
  if (value_or_null == nullptr) return processors_for_process();
  const std::string_view text(value_or_null);
  if (!is_valid_utf8(text)) return fmt("{} must be valid Unicode", kWorkerThreadsVar);
  std::uint64_t count = 0;
  if (auto reason = parse_unsigned(text, count); !reason.empty()) {
    return fmt("{} must be an unsigned decimal integer, got {} ({})", kWorkerThreadsVar, quoted(text), reason);
  }
  if (count == 0) return fmt("{} cannot be set to 0", kWorkerThreadsVar);
  return static_cast<std::size_t>(count);
}

std::size_t worker_count_from_env() {
  const std::optional<std::string> value = environment_value(kWorkerThreadsVar);
  auto parsed = parse_worker_count(value ? value->c_str() : nullptr);
  if (auto* diagnostic = std::get_if<std::string>(&parsed)) panic(*diagnostic);
  return std::get<std::size_t>(parsed);
}

Runtime::Runtime(std::size_t workers) : max_workers_(workers) {
  if (workers == 0) panic("a runtime needs at least one worker thread");
  std::lock_guard lock(g_current_mutex);
  if (g_current == nullptr) g_current = this;
}

Runtime::~Runtime() {
  // Shut down first: a task that spawns meanwhile still finds this runtime,
  // which drops the new task instead of the caller panicking.
  shutdown();
  std::lock_guard lock(g_current_mutex);
  if (g_current == this) g_current = nullptr;
}

void Runtime::spawn(Task task) {
  std::unique_lock lock(mutex_);
  if (stopping_) return;
  queue_.push_back(std::move(task));
  // Idle workers each take one queued task; start another thread for the rest.
  if (queue_.size() > idle_ && workers_.size() < max_workers_) {
    try {
      workers_.emplace_back([this] { work(); });
    } catch (const std::system_error& e) {
      // With a worker running, the task waits for it; with none it never runs.
      if (workers_.empty()) panic(fmt("failed starting a runtime worker thread: {}", e.what()));
    }
  }
  wake_.notify_one();
}

void Runtime::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (stopping_) return;
    Task task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    try {
      task(tasks_stop_.get_token());
    } catch (const std::exception& e) {
      panic(fmt("a spawned task failed: {}", e.what()));
    } catch (...) {
      panic("a spawned task failed with an unknown exception");
    }
    task = nullptr;  // release what it captured before taking the lock again
    lock.lock();
  }
}

void Runtime::shutdown() {
  std::lock_guard serial(shutdown_mutex_);
  std::deque<Task> dropped;
  std::vector<std::jthread> workers;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(queue_);
    workers.swap(workers_);
  }
  wake_.notify_all();
  tasks_stop_.request_stop();
  dropped.clear();
  for (auto& worker : workers) {
    if (worker.get_id() == std::this_thread::get_id()) {
      panic("a runtime cannot be shut down from one of its own tasks");
    }
    worker.join();
  }
}

void spawn(Task task) {
  std::lock_guard lock(g_current_mutex);
  if (g_current == nullptr) panic("spawn called while no runtime exists");
  g_current->spawn(std::move(task));
}

bool sleep_for(std::stop_token st, std::chrono::nanoseconds d) {
  if (st.stop_requested()) return false;
  if (d <= std::chrono::nanoseconds::zero()) return true;
  std::mutex mutex;
  std::condition_variable_any cv;
  std::unique_lock lock(mutex);
  // Nothing notifies `cv`; only the deadline or a stop request ends the wait.
  cv.wait_until(lock, st, detail::deadline_after(d), [] { return false; });
  return !st.stop_requested();
}

}  // namespace talvorine
