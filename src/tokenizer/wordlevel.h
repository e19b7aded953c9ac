// WordLevel: each pre-tokenized word is one token of the vocabulary, or the
// unknown token.
#pragma once

#include <memory>

#include "tokenizer/json.h"
#include "tokenizer/model.h"

namespace talvorine::tok {

std::unique_ptr<Model> make_wordlevel(const Json& def);

}  // namespace talvorine::tok
