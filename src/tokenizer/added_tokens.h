// Added tokens: strings matched in the input before any other processing and
// mapped straight to their ids (special markers such as "<|im_start|>", and
// user-added words).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tokenizer/json.h"
#include "tokenizer/model.h"
#include "tokenizer/normalizers.h"
#include "tokenizer/token_matcher.h"
#include "tokenizer/vocab.h"

namespace talvorine::tok {

struct AddedToken {
  std::string content;
  bool special = false;
  bool single_word = false;
  bool lstrip = false;
  bool rstrip = false;
  bool normalized = true;
};

// A stretch of input: either an added token (with its id) or text still to encode.
struct Span {
  std::size_t start;
  std::size_t end;
  std::optional<std::uint32_t> id;
};

class AddedVocabulary {
 public:
  // Registers the tokens in order. A token already known (added before, or in
  // the model's vocabulary) keeps its id; the others get consecutive ids after
  // the model's vocabulary and the ids added so far. The ids written in a
  // definition file play no part. Of tokens with the same id, the one
  // registered last decides the matching flags.
  void add(std::vector<AddedToken> tokens, const Model& model, const Normalizer* normalizer);

  // By the content as written.
  std::optional<std::uint32_t> token_to_id(std::string_view token) const { return by_content_.find(token); }
  // The text of a token: its content, normalized where the token is.
  const std::string* id_to_token(std::uint32_t id) const;
  // Whether a content as written belongs to a special token.
  bool is_special(std::string_view content) const { return special_.find(content).has_value(); }
  bool empty() const { return tokens_.empty(); }

  // Splits text into token matches and the text between them, for tokens
  // matched on the raw input (normalized = false) or on normalised text.
  std::vector<Span> find(std::string_view text, bool normalized_tokens) const;

 private:
  struct Entry {
    AddedToken token;
    std::uint32_t id;
    // The content as the normalizer leaves it, for a normalized token under a
    // normalizer: the token decodes to it.
    std::optional<std::string> normalized_content;
  };
  std::uint32_t first_new_id(const Model& model) const;
  // The tokens_ index of an id, or nullptr.
  const std::uint32_t* index_of(std::uint32_t id) const;

  std::vector<Entry> tokens_;  // one per id, in order of first registration
  // id -> tokens_ index: new ids are consecutive and sit in a vector, others in a hash map.
  std::uint32_t dense_base_ = 0;
  std::vector<std::uint32_t> dense_index_;
  std::unordered_map<std::uint32_t, std::uint32_t, KeyedHash> sparse_index_;
  std::optional<std::uint32_t> max_id_;
  StringIdMap by_content_;
  StringIdMap special_;            // contents registered as special at least once
  TokenMatcher raw_, normalized_;  // values index tokens_
  // The first normalized token whose normalized form is empty: it matches
  // between any two characters.
  std::optional<std::uint32_t> empty_normalized_;
};

// Reads the "added_tokens" list of a definition, kept as text by Json::parse.
std::vector<AddedToken> read_added_tokens(const Json& list);

}  // namespace talvorine::tok
