// Broadcast channel: every receiver sees every value sent after it
// subscribed, as its own copy.
//
// Values live in one ring of `capacity` slots and each receiver keeps its own
// cursor. A receiver that falls more than `capacity` values behind loses the
// oldest ones; its next receive reports how many were lost (Lagged) and it
// continues from the oldest value still held. A value sent while nobody is
// subscribed is dropped. Receivers see Closed once every sender is gone and
// they have taken everything that was sent to them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

#include "platform/error.h"
#include "platform/sync_detail.h"

namespace talvorine {

enum class RecvStatus {
  Value,   // `value` holds the next value
  Lagged,  // `skipped` values were lost to the ring; receive again for the oldest left
  Closed,  // every sender is gone and nothing is left (or stop was requested)
  Empty,   // nothing arrived yet (try_recv, or recv_for timed out)
};

template <class T>
struct RecvResult {
  using Status = RecvStatus;
  Status status = Status::Empty;
  std::optional<T> value;
  std::uint64_t skipped = 0;
};

namespace detail {

template <class T>
struct BroadcastState : ChannelCore {
  explicit BroadcastState(std::size_t cap) : capacity(cap) {}

  using ChannelCore::attach;
  using ChannelCore::detach;
  void detach(ReceiverRole) {
    std::deque<T> dropped;  // destroyed after the lock is released
    std::lock_guard lock(mutex);
    if (--receivers == 0) {
      // Nobody can read the held values any more.
      dropped.swap(ring);
      head = next;
    }
  }

  // What a receiver at `cursor` gets now, advancing the cursor; nullopt when
  // it has to wait. The caller holds the lock.
  std::optional<RecvResult<T>> take(std::uint64_t& cursor) const {
    if (cursor < head) {
      RecvResult<T> lagged{RecvStatus::Lagged, std::nullopt, head - cursor};
      cursor = head;
      return lagged;
    }
    if (cursor < next) {
      return RecvResult<T>{RecvStatus::Value, ring[cursor++ - head], 0};
    }
    if (senders == 0) return RecvResult<T>{RecvStatus::Closed, std::nullopt, 0};
    return std::nullopt;
  }
  bool ready(std::uint64_t cursor) const { return cursor < next || senders == 0; }

  std::deque<T> ring;  // values numbered head .. next-1
  std::uint64_t head = 0;
  std::uint64_t next = 0;
  const std::size_t capacity;
  std::size_t receivers = 0;
};

}  // namespace detail

template <class T>
class BroadcastReceiver;

template <class T>
class BroadcastSender {
 public:
  // Appends `value` for every current receiver and returns how many there
  // are; with none the value is dropped and 0 is returned.
  std::size_t send(T value) const {
    auto& s = *state_;
    std::lock_guard lock(s.mutex);
    if (s.receivers == 0) return 0;
    s.ring.push_back(std::move(value));
    ++s.next;
    if (s.ring.size() > s.capacity) {
      s.ring.pop_front();
      ++s.head;
    }
    s.readable.notify_all();
    return s.receivers;
  }

  // A new receiver that sees only values sent from now on.
  BroadcastReceiver<T> subscribe() const { return BroadcastReceiver<T>::subscribe_to(state_.shared()); }

  std::size_t receiver_count() const {
    std::lock_guard lock(state_->mutex);
    return state_->receivers;
  }

 private:
  using State = detail::BroadcastState<T>;
  explicit BroadcastSender(std::shared_ptr<State> state) : state_(std::move(state)) {}
  template <class U>
  friend std::pair<BroadcastSender<U>, BroadcastReceiver<U>> broadcast_channel(std::size_t);

  detail::CountedHandle<State, detail::SenderRole> state_;
};

template <class T>
class BroadcastReceiver {
 public:
  BroadcastReceiver(BroadcastReceiver&&) noexcept = default;
  BroadcastReceiver& operator=(BroadcastReceiver&&) noexcept = default;
  BroadcastReceiver(const BroadcastReceiver&) = delete;
  BroadcastReceiver& operator=(const BroadcastReceiver&) = delete;

  // Waits for the next value, a lag report or the end. Returns Closed at once
  // when stop is requested.
  RecvResult<T> recv(std::stop_token st = {}) {
    auto& s = *state_;
    std::unique_lock lock(s.mutex);
    if (st.stop_requested() || !s.readable.wait(lock, st, [&] { return s.ready(cursor_); })) {
      return {RecvStatus::Closed, std::nullopt, 0};
    }
    return *s.take(cursor_);
  }

  // Like recv, returning Empty when nothing arrives within `timeout`.
  RecvResult<T> recv_for(std::chrono::nanoseconds timeout) {
    auto& s = *state_;
    std::unique_lock lock(s.mutex);
    s.readable.wait_until(lock, detail::deadline_after(timeout), [&] { return s.ready(cursor_); });
    return s.take(cursor_).value_or(RecvResult<T>{});
  }

  // What is there now; Empty when nothing is.
  RecvResult<T> try_recv() {
    auto& s = *state_;
    std::lock_guard lock(s.mutex);
    return s.take(cursor_).value_or(RecvResult<T>{});
  }

 private:
  using State = detail::BroadcastState<T>;
  using Handle = detail::CountedHandle<State, detail::ReceiverRole>;

  BroadcastReceiver(std::shared_ptr<State> state, std::uint64_t cursor)
      : state_(std::move(state), typename Handle::Adopt{}), cursor_(cursor) {}

  // Registers a receiver and places its cursor after the last value sent, in
  // one step, so a concurrent send is either counted and seen, or neither.
  static BroadcastReceiver subscribe_to(std::shared_ptr<State> state) {
    std::uint64_t cursor;
    {
      std::lock_guard lock(state->mutex);
      ++state->receivers;
      cursor = state->next;
    }
    return BroadcastReceiver(std::move(state), cursor);
  }
  friend class BroadcastSender<T>;
  template <class U>
  friend std::pair<BroadcastSender<U>, BroadcastReceiver<U>> broadcast_channel(std::size_t);

  Handle state_;
  std::uint64_t cursor_;
};

// A broadcast channel whose ring holds `capacity` (> 0) values.
template <class T>
std::pair<BroadcastSender<T>, BroadcastReceiver<T>> broadcast_channel(std::size_t capacity) {
  if (capacity == 0) panic("broadcast channel capacity must be greater than 0");
  auto state = std::make_shared<detail::BroadcastState<T>>(capacity);
  BroadcastSender<T> sender(state);
  auto receiver = BroadcastReceiver<T>::subscribe_to(std::move(state));
  return {std::move(sender), std::move(receiver)};
}

}  // namespace talvorine
