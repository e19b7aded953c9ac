// The ChatML prompt of a chat request.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace talvorine {

struct ChatMessage {
  std::string role;     // written after the start marker ("user")
  std::string content;  // inserted unchanged
};

// "<|im_start|>system\n{system}<|im_end|>\n", one such block per message
// with its role, then "<|im_start|>assistant\n" leaving the answer open.
std::string build_chat_prompt(const std::vector<ChatMessage>& messages, std::string_view system_prompt);

}  // namespace talvorine
