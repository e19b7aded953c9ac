// WordPiece: greedy longest-match-first subwords, continuations marked with
// a prefix ("##"); a word that cannot be covered becomes the unknown token.
#pragma once

#include <memory>

#include "tokenizer/json.h"
#include "tokenizer/model.h"

namespace talvorine::tok {

std::unique_ptr<Model> make_wordpiece(const Json& def);

}  // namespace talvorine::tok
