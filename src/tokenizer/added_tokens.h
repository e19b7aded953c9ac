// Added tokens: strings matched in the input before any other processing and
// mapped straight to their ids (special markers such as "<|im_start|>", and
// user-added words).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tokenizer/json.h"
#include "tokenizer/model.h"
#include "tokenizer/normalizers.h"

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
  // Registers the tokens in order. A token already known to the model keeps
  // the model's id; others get ids after the model's vocabulary.
  void add(const std::vector<AddedToken>& tokens, const Model& model, const Normalizer* normalizer);

  std::optional<std::uint32_t> token_to_id(std::string_view token) const;
  const std::string* id_to_token(std::uint32_t id) const;
  bool is_special(std::string_view content) const { return special_set_.count(std::string(content)) != 0; }
  bool empty() const { return by_id_.empty(); }

  // Splits text into token matches and the text between them, for tokens
  // matched on the raw input (normalized = false) or on normalised text.
  std::vector<Span> find(std::string_view text, bool normalized_tokens) const;

 private:
  // Byte trie for leftmost-longest matching of the token contents.
  struct Trie {
    std::vector<std::unordered_map<unsigned char, std::uint32_t>> children{1};
    std::vector<std::int64_t> token{-1};  // index into tokens_, -1 for none
    bool first_byte[256] = {};
    void insert(std::string_view key, std::size_t token_index);
  };
  std::uint32_t next_id(const Model& model) const;

  std::vector<AddedToken> special_, normal_;                  // in registration order
  std::unordered_set<std::string> seen_;                      // content and flags of every token
  std::vector<std::pair<AddedToken, std::uint32_t>> tokens_;  // special first, then the others
  std::unordered_map<std::string, std::uint32_t> by_content_;
  std::uint32_t max_id_ = 0;  // the largest id in by_content_
  std::unordered_map<std::uint32_t, std::string> by_id_;
  std::unordered_set<std::string> special_set_;
  Trie raw_trie_, normalized_trie_;
};

std::vector<AddedToken> added_tokens_from_json(const Json& list);

}  // namespace talvorine::tok
