/*
 * Backs SharedMutex with a slim reader-writer lock built in place inside the object's storage;
 * each method hands the laundered pointer to the matching system acquire or release call.
 */
#include "platform/shared_mutex.h"

#include <windows.h>

#include <new>

namespace talvorine {
namespace {

static_assert(sizeof(SRWLOCK) <= SharedMutex::kStorage);

SRWLOCK* native(unsigned char* storage) { return std::launder(reinterpret_cast<SRWLOCK*>(storage)); }

}  // namespace

// Placement new starts the SRWLOCK's lifetime in the storage, and InitializeSRWLock then sets it
// to the unlocked state.
SharedMutex::SharedMutex() noexcept { ::InitializeSRWLock(new (storage_) SRWLOCK); }
SharedMutex::~SharedMutex() = default;  // a slim lock holds no system resource

void SharedMutex::lock() noexcept { ::AcquireSRWLockExclusive(native(storage_)); }
bool SharedMutex::try_lock() noexcept { return ::TryAcquireSRWLockExclusive(native(storage_)) != 0; }
void SharedMutex::unlock() noexcept { ::ReleaseSRWLockExclusive(native(storage_)); }

void SharedMutex::lock_shared() noexcept { ::AcquireSRWLockShared(native(storage_)); }
bool SharedMutex::try_lock_shared() noexcept { return ::TryAcquireSRWLockShared(native(storage_)) != 0; }
void SharedMutex::unlock_shared() noexcept { ::ReleaseSRWLockShared(native(storage_)); }

}  // namespace talvorine
