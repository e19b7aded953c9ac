// Normalizers: rewrite the text before it is split into words.
#pragma once

#include <memory>
#include <string>

#include "tokenizer/json.h"

namespace talvorine::tok {

class Normalizer {
 public:
  virtual ~Normalizer() = default;
  virtual void normalize(std::string& text) const = 0;
};

// NFC, NFD, NFKC, NFKD, Lowercase, Strip, Replace, Prepend, Precompiled,
// BertNormalizer and Sequence; anything else throws naming the type.
std::unique_ptr<Normalizer> make_normalizer(const Json& def, int depth = 0);

}  // namespace talvorine::tok
