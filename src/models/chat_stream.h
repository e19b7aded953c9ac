// The receiving end of a generation: text pieces in generation order.
#pragma once

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

#include "platform/bounded_channel.h"

namespace talvorine {

// Room for this many unread pieces; the generation waits while it is full.
inline constexpr std::size_t kStreamCapacity = 64;

class ChatStream {
 public:
  explicit ChatStream(Receiver<std::string> receiver) : receiver_(std::move(receiver)) {}

  // The next piece, or nullopt once the generation has finished and every
  // piece has been taken (or when `st` is stopped). Dropping the stream
  // makes the generation stop at its next send.
  std::optional<std::string> next(std::stop_token st = {}) { return receiver_.recv(st); }

 private:
  Receiver<std::string> receiver_;
};

}  // namespace talvorine
