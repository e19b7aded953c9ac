// The SentencePiece "precompiled charsmap" normaliser: a double-array trie
// that maps byte sequences to replacement strings, applied per grapheme.
#pragma once

#include <memory>

#include "tokenizer/json.h"
#include "tokenizer/normalizers.h"

namespace talvorine::tok {

std::unique_ptr<Normalizer> make_precompiled(const Json& def);

}  // namespace talvorine::tok
