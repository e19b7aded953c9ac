// The alert hub: broadcasts each new flash alpha card to its current
// subscribers and keeps the last 100 cards, oldest first.
#pragma once

#include <cstddef>
#include <memory>
#include <shared_mutex>
#include <vector>

#include "engine/report/flash_alpha_card.h"
#include "platform/broadcast.h"
#include "platform/shared_mutex.h"

namespace talvorine {

inline constexpr std::size_t kAlertChannelCapacity = 1024;
inline constexpr std::size_t kAlertHistoryLimit = 100;

class AlertHub {
 public:
  // No subscriber yet and an empty history.
  AlertHub();

  // Appends the card to the history (evicting the oldest at the limit) and
  // sends it to every current subscriber; without subscribers it is dropped.
  void publish(FlashAlphaCard card) const;

  // A receiver of the cards published from now on.
  BroadcastReceiver<FlashAlphaCard> subscribe() const { return sender_.subscribe(); }

  // A copy of the history, oldest first.
  std::vector<FlashAlphaCard> history() const;

 private:
  struct History {
    mutable SharedMutex lock;
    std::vector<FlashAlphaCard> cards;
  };

  BroadcastSender<FlashAlphaCard> sender_;
  std::shared_ptr<History> history_;
  std::size_t max_history_ = kAlertHistoryLimit;
};

}  // namespace talvorine
