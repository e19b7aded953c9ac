// Byte-pair encoding: a word starts as characters and adjacent pairs are
// merged by rank until no known merge is left.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "tokenizer/json.h"
#include "tokenizer/model.h"

namespace talvorine::tok {

std::unique_ptr<Model> make_bpe(const Json& def);

// A BPE model with default settings from the contents of a vocab.json and a
// merges.txt ("a b" per line; a leading "#version" line is skipped).
std::unique_ptr<Model> make_bpe_from_texts(std::string_view vocab_json, std::string_view merges_txt);

}  // namespace talvorine::tok
