// Models turn one pre-tokenized word into token ids.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tokenizer/json.h"
#include "tokenizer/vocab.h"

namespace talvorine::tok {

class Model {
 public:
  virtual ~Model() = default;
  // Appends the ids of `word`; throws talvorine::Error when the word cannot
  // be encoded (for example an unknown character without an unknown token).
  virtual void tokenize(std::string_view word, std::vector<std::uint32_t>& ids) const = 0;
  virtual std::optional<std::uint32_t> token_to_id(std::string_view token) const = 0;
  virtual std::optional<std::string_view> id_to_token(std::uint32_t id) const = 0;
  // Number of entries in the vocabulary.
  virtual std::size_t vocab_size() const = 0;
};

// The members of a definition that the models read from text: parse the
// definition with these raw (Json::parse).
std::span<const Json::Path> model_raw_members();

// BPE, Unigram, WordPiece or WordLevel; anything else throws naming the type.
std::unique_ptr<Model> make_model(const Json& def);

// Reads a raw {"token": id, ...} object into `vocab`, ids indexed.
void read_vocab(const Json& obj, StringIdMap& vocab, std::string_view what);

}  // namespace talvorine::tok
