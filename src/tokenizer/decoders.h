// Decoders: turn token strings back into text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tokenizer/json.h"

namespace talvorine::tok {

class Decoder {
 public:
  virtual ~Decoder() = default;
  // Rewrites the list of token strings; the caller joins the result.
  virtual void decode_chain(std::vector<std::string>& tokens) const = 0;
};

// ByteLevel, Metaspace, WordPiece, BPEDecoder, ByteFallback, Fuse, Strip,
// Replace and Sequence; anything else throws naming the type.
std::unique_ptr<Decoder> make_decoder(const Json& def, int depth = 0);

}  // namespace talvorine::tok
