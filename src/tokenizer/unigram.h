// Unigram language-model tokenization: the segmentation of a word with the
// highest total piece score (Viterbi), unknown stretches fused into one piece.
#pragma once

#include <memory>

#include "tokenizer/json.h"
#include "tokenizer/model.h"

namespace talvorine::tok {

std::unique_ptr<Model> make_unigram(const Json& def);

}  // namespace talvorine::tok
