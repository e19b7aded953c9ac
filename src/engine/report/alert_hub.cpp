#include "engine/report/alert_hub.h"

#include <mutex>

namespace talvorine {

namespace {

// The channel's first receiver is dropped at once: a new hub has no subscriber.
BroadcastSender<FlashAlphaCard> sender_without_receivers() {
  return broadcast_channel<FlashAlphaCard>(kAlertChannelCapacity).first;
}

}  // namespace

AlertHub::AlertHub() : sender_(sender_without_receivers()), history_(std::make_shared<History>()) {
  history_->cards.reserve(max_history_);
}

void AlertHub::publish(FlashAlphaCard card) const {
  {
    std::unique_lock lock(history_->lock);
    auto& cards = history_->cards;
    if (cards.size() >= max_history_) cards.erase(cards.begin());
    cards.push_back(card);
  }
  // Zero receivers means the card is simply not delivered.
  sender_.send(std::move(card));
}

std::vector<FlashAlphaCard> AlertHub::history() const {
  std::shared_lock lock(history_->lock);
  return history_->cards;
}

}  // namespace talvorine
