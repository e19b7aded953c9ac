// Models turn one pre-tokenized word into token ids.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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
  virtual const std::string* id_to_token(std::uint32_t id) const = 0;
  // Number of entries in the vocabulary.
  virtual std::size_t vocab_size() const = 0;
};

// BPE, Unigram or WordPiece; anything else throws naming the type.
std::unique_ptr<Model> make_model(const Json& def);

// Reads a {"token": id, ...} object into `vocab` and its reverse map.
void read_vocab(const Json& obj, StringIdMap& vocab, std::unordered_map<std::uint32_t, std::string>& reverse,
                std::string_view what);

}  // namespace talvorine::tok
