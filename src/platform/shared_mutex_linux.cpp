#include "platform/shared_mutex.h"

#include <new>
#include <shared_mutex>

namespace talvorine {
namespace {

static_assert(sizeof(std::shared_mutex) <= SharedMutex::kStorage);
static_assert(alignof(std::shared_mutex) <= alignof(std::max_align_t));

std::shared_mutex& native(unsigned char* storage) {
  return *std::launder(reinterpret_cast<std::shared_mutex*>(storage));
}

}  // namespace

SharedMutex::SharedMutex() noexcept { new (storage_) std::shared_mutex(); }
SharedMutex::~SharedMutex() { native(storage_).~shared_mutex(); }

// std::shared_mutex reports a failure to lock (a deadlock the system sees,
// too many readers) by an exception; here it ends the process instead, as a
// broken lock would.
void SharedMutex::lock() noexcept { native(storage_).lock(); }
bool SharedMutex::try_lock() noexcept { return native(storage_).try_lock(); }
void SharedMutex::unlock() noexcept { native(storage_).unlock(); }

void SharedMutex::lock_shared() noexcept { native(storage_).lock_shared(); }
bool SharedMutex::try_lock_shared() noexcept { return native(storage_).try_lock_shared(); }
void SharedMutex::unlock_shared() noexcept { native(storage_).unlock_shared(); }

}  // namespace talvorine
