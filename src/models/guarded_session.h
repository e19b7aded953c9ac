// An inference session behind a mutex, shared by the holders of a model.
//
// Running a session needs exclusive access. A holder that leaves the lock
// by an exception poisons it: later callers are refused instead of running
// on a session in an unknown state.
#pragma once

#include <exception>
#include <mutex>
#include <optional>
#include <utility>

#include "models/ort_session.h"

namespace talvorine {

inline constexpr const char* kPoisonedLockText = "poisoned lock: another task failed inside";

class GuardedSession {
 public:
  explicit GuardedSession(ort::Session session) : session_(std::move(session)) {}

  class Lock {
   public:
    explicit Lock(GuardedSession& owner) : owner_(&owner), lock_(owner.mutex_) {}
    Lock(Lock&&) = default;
    ~Lock() {
      if (owner_ != nullptr && lock_.owns_lock() && std::uncaught_exceptions() > exceptions_at_entry_) {
        owner_->poisoned_ = true;
      }
    }
    ort::Session& session() { return owner_->session_; }

   private:
    GuardedSession* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_at_entry_ = std::uncaught_exceptions();
  };

  // Takes the lock; nullopt (lock released again) when it is poisoned.
  std::optional<Lock> lock() {
    Lock l(*this);
    if (poisoned_) return std::nullopt;
    return std::optional<Lock>(std::move(l));
  }

 private:
  ort::Session session_;
  std::mutex mutex_;
  bool poisoned_ = false;  // guarded by mutex_
};

}  // namespace talvorine
