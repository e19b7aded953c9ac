// A reader-writer lock: any number of readers or one writer. Use it with
// std::shared_lock and std::unique_lock, as std::shared_mutex.
//
// Each system's own lock stands behind it: the one that std::shared_mutex
// wraps on Windows (the threads library's rwlock) can let two writers in at
// once when threads contend for it.
#pragma once

#include <cstddef>

namespace talvorine {

class SharedMutex {
 public:
  SharedMutex() noexcept;
  ~SharedMutex();
  SharedMutex(const SharedMutex&) = delete;
  SharedMutex& operator=(const SharedMutex&) = delete;

  void lock() noexcept;
  bool try_lock() noexcept;
  void unlock() noexcept;

  void lock_shared() noexcept;
  bool try_lock_shared() noexcept;
  void unlock_shared() noexcept;

  // Room for the system's lock object, which lives inside.
  static constexpr std::size_t kStorage = 56;

 private:
  alignas(alignof(std::max_align_t)) unsigned char storage_[kStorage];
};

}  // namespace talvorine
