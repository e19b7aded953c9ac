// A shareable, permanent cancellation signal for a generation.
#pragma once

#include <atomic>
#include <memory>

namespace talvorine {

class CancelFlag {
 public:
  CancelFlag() : state_(std::make_shared<std::atomic<bool>>(false)) {}
  // Copies share one signal.
  void set() const { state_->store(true, std::memory_order_release); }
  bool is_set() const { return state_->load(std::memory_order_acquire); }

 private:
  std::shared_ptr<std::atomic<bool>> state_;
};

}  // namespace talvorine
