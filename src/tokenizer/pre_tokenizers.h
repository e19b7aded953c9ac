// Pre-tokenizers: cut normalised text into the words that the model encodes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tokenizer/json.h"

namespace talvorine::tok {

// One word on its way to the model. `at_origin` is true when the piece
// starts at the very beginning of the input text.
struct Piece {
  std::string text;
  bool at_origin = false;
};

class PreTokenizer {
 public:
  virtual ~PreTokenizer() = default;
  // Replaces `pieces` with their subdivisions; empty pieces are dropped.
  virtual void pre_tokenize(std::vector<Piece>& pieces) const = 0;
  // Whether the result depends on Piece::at_origin.
  virtual bool uses_origin() const { return false; }
};

// ByteLevel, Split, Metaspace, Whitespace, WhitespaceSplit, BertPreTokenizer,
// Digits, Punctuation and Sequence; anything else throws naming the type.
std::unique_ptr<PreTokenizer> make_pre_tokenizer(const Json& def, int depth = 0);

}  // namespace talvorine::tok
