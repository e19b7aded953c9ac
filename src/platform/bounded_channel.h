// Bounded multi-producer, single-consumer channel.
//
// Senders block while the buffer is full. Values already buffered are still
// delivered after every sender has gone; only then does `recv` report the
// end. Destroying the receiver closes the channel: buffered values are
// dropped and blocked senders wake and fail. Blocking calls that take a
// stop_token return at once when stop is requested, so a runtime shutdown
// never waits on a task parked in a channel.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

#include "platform/error.h"
#include "platform/sync_detail.h"

namespace talvorine {

namespace detail {

template <class T>
struct BoundedState : ChannelCore {
  explicit BoundedState(std::size_t cap) : capacity(cap) {}

  using ChannelCore::attach;
  using ChannelCore::detach;
  void attach(ReceiverRole) {}
  void detach(ReceiverRole) {
    std::deque<T> dropped;  // destroyed after the lock is released
    std::lock_guard lock(mutex);
    receiver_alive = false;
    dropped.swap(buffer);
    writable.notify_all();
  }

  // Takes the front value; the caller holds the lock and the buffer is not empty.
  T pop_front() {
    T value = std::move(buffer.front());
    buffer.pop_front();
    writable.notify_all();
    return value;
  }

  std::condition_variable_any writable;  // room was made or the receiver left
  std::deque<T> buffer;
  const std::size_t capacity;
  bool receiver_alive = true;
};

}  // namespace detail

template <class T>
class Receiver;

template <class T>
class Sender {
 public:
  // Waits for room and enqueues `value`. Returns false, dropping the value,
  // when the receiver is gone or stop is requested (also while waiting).
  bool send(T value, std::stop_token st = {}) const {
    auto& s = *state_;
    std::unique_lock lock(s.mutex);
    if (st.stop_requested()) return false;
    const bool ready = s.writable.wait(lock, st, [&] { return !s.receiver_alive || s.buffer.size() < s.capacity; });
    if (!ready || !s.receiver_alive) return false;
    s.buffer.push_back(std::move(value));
    s.readable.notify_all();
    return true;
  }

  // True once the receiver is gone: every further send fails.
  bool is_closed() const {
    std::lock_guard lock(state_->mutex);
    return !state_->receiver_alive;
  }

 private:
  using State = detail::BoundedState<T>;
  explicit Sender(std::shared_ptr<State> state) : state_(std::move(state)) {}
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> bounded_channel(std::size_t capacity);

  detail::CountedHandle<State, detail::SenderRole> state_;
};

template <class T>
class Receiver {
 public:
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&&) noexcept = default;
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;

  // Waits for the next value. nullopt when every sender is gone and the
  // buffer is drained, or when stop is requested.
  std::optional<T> recv(std::stop_token st = {}) {
    auto& s = *state_;
    std::unique_lock lock(s.mutex);
    if (st.stop_requested()) return std::nullopt;
    s.readable.wait(lock, st, [&] { return !s.buffer.empty() || s.senders == 0; });
    if (s.buffer.empty() || st.stop_requested()) return std::nullopt;
    return s.pop_front();
  }

  // Like recv, giving up after `timeout` (nullopt; see is_closed).
  std::optional<T> recv_for(std::chrono::nanoseconds timeout) {
    auto& s = *state_;
    std::unique_lock lock(s.mutex);
    s.readable.wait_until(lock, detail::deadline_after(timeout), [&] { return !s.buffer.empty() || s.senders == 0; });
    if (s.buffer.empty()) return std::nullopt;
    return s.pop_front();
  }

  // The next value if one is buffered now (nullopt otherwise; see is_closed).
  std::optional<T> try_recv() {
    auto& s = *state_;
    std::lock_guard lock(s.mutex);
    if (s.buffer.empty()) return std::nullopt;
    return s.pop_front();
  }

  // True when every sender is gone and nothing is left to receive: a
  // nullopt from try_recv or recv_for then means the channel has ended
  // rather than that it is momentarily empty.
  bool is_closed() const {
    std::lock_guard lock(state_->mutex);
    return state_->senders == 0 && state_->buffer.empty();
  }

 private:
  using State = detail::BoundedState<T>;
  explicit Receiver(std::shared_ptr<State> state) : state_(std::move(state)) {}
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> bounded_channel(std::size_t capacity);

  detail::CountedHandle<State, detail::ReceiverRole> state_;
};

// A channel holding at most `capacity` (> 0) values in flight.
template <class T>
std::pair<Sender<T>, Receiver<T>> bounded_channel(std::size_t capacity) {
  if (capacity == 0) panic("bounded channel capacity must be greater than 0");
  auto state = std::make_shared<detail::BoundedState<T>>(capacity);
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace talvorine
