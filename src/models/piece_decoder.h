// Turns generated token ids into streamed text pieces.
//
// Decoding one id at a time breaks every character whose bytes span two
// tokens ("₹" and most Indic text with a byte-level vocabulary) into
// replacement characters. This decoder decodes everything generated so far
// and releases only the settled part: a replacement character at the very
// end may be an incomplete character and is held back until the next id
// completes it or the stream ends. The pieces therefore concatenate to the
// decoding of all ids, and each piece is valid UTF-8. Without a decoder
// every token is whole text of its own and each id is released as it comes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tokenizer/tokenizer.h"

namespace talvorine {

class PieceDecoder {
 public:
  explicit PieceDecoder(const Tokenizer& tokenizer) : tokenizer_(&tokenizer) {}

  // Adds one id and returns the text it settles (possibly empty). An id that
  // cannot be decoded is dropped.
  std::string push(std::uint32_t id);
  // The text still held back, at the end of the stream.
  std::string finish();

 private:
  const Tokenizer* tokenizer_;
  std::vector<std::uint32_t> ids_;  // ids since the last resynchronisation
  std::string sent_;                // decoding of ids_ already released
};

}  // namespace talvorine
