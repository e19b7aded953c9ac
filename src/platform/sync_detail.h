// Pieces shared by the channels and the runtime: a saturating deadline, the
// state every channel has, and the reference-counted handle that tells a
// channel's state when a sender or receiver goes away.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>

namespace talvorine::detail {

// now + d on the steady clock, saturating instead of overflowing for huge d.
inline std::chrono::steady_clock::time_point deadline_after(std::chrono::nanoseconds d) {
  using Clock = std::chrono::steady_clock;
  const auto now = Clock::now();
  if (d <= std::chrono::nanoseconds::zero()) return now;
  if (d >= Clock::time_point::max() - now) return Clock::time_point::max();
  return now + std::chrono::duration_cast<Clock::duration>(d);
}

// The two roles a channel handle can count under.
struct SenderRole {};
struct ReceiverRole {};

// What every channel's shared state has: its lock, the count of live senders
// and the wait for values, woken when a value arrives or the last sender goes.
struct ChannelCore {
  void attach(SenderRole) {
    std::lock_guard lock(mutex);
    ++senders;
  }
  void detach(SenderRole) {
    std::lock_guard lock(mutex);
    if (--senders == 0) readable.notify_all();
  }

  std::mutex mutex;
  std::condition_variable_any readable;
  std::size_t senders = 0;
};

// A shared handle on a channel's state for one role (sender or receiver).
// Every live handle is counted by the state through `attach(Role)` and
// `detach(Role)`; copies count again, moves transfer, and a moved-from
// handle holds nothing.
template <class State, class Role>
class CountedHandle {
 public:
  explicit CountedHandle(std::shared_ptr<State> state) : state_(std::move(state)) {
    if (state_) state_->attach(Role{});
  }
  // Takes over a count that the caller has already added under the state's lock.
  struct Adopt {};
  CountedHandle(std::shared_ptr<State> state, Adopt) : state_(std::move(state)) {}
  CountedHandle(const CountedHandle& other) : CountedHandle(other.state_) {}
  CountedHandle(CountedHandle&& other) noexcept : state_(std::move(other.state_)) {}
  // Copy-and-swap: the previous state is released by `other`'s destructor.
  CountedHandle& operator=(CountedHandle other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~CountedHandle() {
    if (state_) state_->detach(Role{});
  }

  State* operator->() const { return state_.get(); }
  State& operator*() const { return *state_; }
  const std::shared_ptr<State>& shared() const { return state_; }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace talvorine::detail
