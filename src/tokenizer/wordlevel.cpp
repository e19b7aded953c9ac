/*
 * Maps each whole word to its vocabulary id, falling back to the id of the unknown token.
 * make_wordlevel reads the vocabulary and the required unk_token from JSON. The constructor looks
 * the unknown token up once, after vocab_ is in place. A missing word throws only when the unknown
 * token is missing too, so a vocabulary without it still handles known words.
 */
#include "tokenizer/wordlevel.h"

#include "platform/error.h"
#include "platform/format.h"

namespace talvorine::tok {

namespace {

class WordLevel final : public Model {
 public:
  WordLevel(StringIdMap vocab, std::string unk) : vocab_(std::move(vocab)), unk_(std::move(unk)) {
    unk_id_ = vocab_.find(unk_);
  }

  void tokenize(std::string_view word, std::vector<std::uint32_t>& ids) const override {
    if (auto id = vocab_.find(word)) {
      ids.push_back(*id);
      return;
    }
    if (!unk_id_) throw Error(fmt("WordLevel unknown token {} is not in the vocabulary", quoted_excerpt(unk_)));
    ids.push_back(*unk_id_);
  }

  std::optional<std::uint32_t> token_to_id(std::string_view token) const override { return vocab_.find(token); }
  std::optional<std::string_view> id_to_token(std::uint32_t id) const override { return vocab_.text_of(id); }
  // Counts distinct texts.
  std::size_t vocab_size() const override { return vocab_.size(); }

 private:
  StringIdMap vocab_;
  std::string unk_;
  std::optional<std::uint32_t> unk_id_;
};

}  // namespace

std::unique_ptr<Model> make_wordlevel(const Json& def) {
  StringIdMap vocab;
  read_vocab(required(def, "vocab", "WordLevel"), vocab, "WordLevel vocab");
  std::string unk = required(def, "unk_token", "WordLevel").as_string("WordLevel unk_token");
  return std::make_unique<WordLevel>(std::move(vocab), std::move(unk));
}

}  // namespace talvorine::tok
