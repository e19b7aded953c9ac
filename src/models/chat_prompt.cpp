/*
 * Builds a ChatML prompt: a system turn first, then one turn per message in order.
 */
#include "models/chat_prompt.h"

namespace talvorine {
namespace {

void append_turn(std::string& out, std::string_view role, std::string_view content) {
  out += "<|im_start|>";
  out += role;
  out += '\n';
  out += content;
  out += "<|im_end|>\n";
}

}  // namespace

std::string build_chat_prompt(const std::vector<ChatMessage>& messages, std::string_view system_prompt) {
  std::string out;
  append_turn(out, "system", system_prompt);
  for (const ChatMessage& m : messages) append_turn(out, m.role, m.content);
  // This leaves an open assistant turn with no end marker, so generation continues as the answer.
  out += "<|im_start|>assistant\n";
  return out;
}

}  // namespace talvorine
