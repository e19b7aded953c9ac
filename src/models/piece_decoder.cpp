#include "models/piece_decoder.h"

#include <string_view>

#include "platform/error.h"

namespace talvorine {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

std::string PieceDecoder::push(std::uint32_t id) {
  if (!tokenizer_->has_decoder()) {
    // Joining several ids would put blanks between their tokens.
    try {
      return tokenizer_->decode({id});
    } catch (const Error&) {
      return {};
    }
  }
  ids_.push_back(id);
  std::string text;
  try {
    text = tokenizer_->decode(ids_);
  } catch (const Error&) {
    ids_.pop_back();
    return {};
  }
  if (!std::string_view(text).starts_with(sent_)) {
    // A decoder whose output for more ids does not extend its output for
    // fewer (clean-up rules that look back): release this id's own text
    // and start afresh from the next id.
    ids_.clear();
    sent_.clear();
    try {
      return tokenizer_->decode({id});
    } catch (const Error&) {
      return {};
    }
  }
  std::size_t settled = text.size();
  if (std::string_view(text).ends_with(kReplacement)) settled -= kReplacement.size();
  if (settled <= sent_.size()) return {};
  std::string piece = text.substr(sent_.size(), settled - sent_.size());
  sent_.append(piece);
  return piece;
}

std::string PieceDecoder::finish() {
  if (ids_.empty()) return {};
  std::string text;
  try {
    text = tokenizer_->decode(ids_);
  } catch (const Error&) {
    return {};
  }
  std::string rest = std::string_view(text).starts_with(sent_) ? text.substr(sent_.size()) : std::string();
  ids_.clear();
  sent_.clear();
  return rest;
}

}  // namespace talvorine
