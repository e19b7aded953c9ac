/*
 * Splits a word greedily into the longest vocabulary pieces from left to right, and gives every
 * piece after the first the continuation prefix. A word over max_chars_ characters becomes the
 * unknown token alone, and so does a word with a position where no piece starts. make_wordpiece
 * reads the vocabulary and the options, defaulting to 100 characters, [UNK] and ##.
 */
#include "tokenizer/wordpiece.h"

#include "platform/error.h"
#include "platform/format.h"
#include "tokenizer/unicode.h"

namespace talvorine::tok {

namespace {

class WordPiece final : public Model {
 public:
  WordPiece(StringIdMap vocab, std::string unk, std::string prefix, std::size_t max_chars)
      : vocab_(std::move(vocab)), unk_(std::move(unk)), prefix_(std::move(prefix)), max_chars_(max_chars) {}

  // An empty word adds nothing.
  void tokenize(std::string_view word, std::vector<std::uint32_t>& ids) const override {
    std::size_t chars = 0;
    // Counts characters as the bytes that are not UTF-8 continuation bytes (10xxxxxx).
    for (char c : word) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    // A word of exactly max_chars_ characters is still split.
    if (chars > max_chars_) {
      ids.push_back(unk_id());
      return;
    }
    std::size_t mark = ids.size();
    std::string candidate;
    std::size_t start = 0;
    while (start < word.size()) {
      std::size_t end = word.size();
      std::optional<std::uint32_t> found;
      // Tries the rest of the word first, then shorter ends one character at a time. With pieces
      // un, ##aff and ##able, unaffable gives un, then ##aff, then ##able.
      while (start < end) {
        candidate.clear();
        if (start > 0) candidate += prefix_;
        candidate += word.substr(start, end - start);
        if ((found = vocab_.find(candidate))) break;
        // Drop the last character.
        --end;
        while (end > start && (static_cast<unsigned char>(word[end]) & 0xC0) == 0x80) --end;
      }
      if (!found) {
        // Pieces already pushed for this word are removed, so the word yields only the unknown
        // token.
        ids.resize(mark);
        ids.push_back(unk_id());
        return;
      }
      ids.push_back(*found);
      start = end;
    }
  }

  std::optional<std::uint32_t> token_to_id(std::string_view token) const override { return vocab_.find(token); }
  std::optional<std::string_view> id_to_token(std::uint32_t id) const override { return vocab_.text_of(id); }
  std::size_t vocab_size() const override { return vocab_.size(); }

 private:
  // Looked up on each use, so it throws only when a word actually needs the unknown token.
  std::uint32_t unk_id() const {
    auto id = vocab_.find(unk_);
    if (!id) throw Error(fmt("WordPiece unknown token {} is not in the vocabulary", quoted_excerpt(unk_)));
    return *id;
  }

  StringIdMap vocab_;
  std::string unk_;
  std::string prefix_;
  std::size_t max_chars_;
};

}  // namespace

std::unique_ptr<Model> make_wordpiece(const Json& def) {
  StringIdMap vocab;
  read_vocab(required(def, "vocab", "WordPiece"), vocab, "WordPiece vocab");
  std::size_t max_chars = 100;
  // A null value keeps the default.
  if (const Json* m = def.find("max_input_chars_per_word"); m != nullptr && !m->is_null()) {
    max_chars = m->as_size("max_input_chars_per_word");
  }
  return std::make_unique<WordPiece>(std::move(vocab), string_or(def, "unk_token", "[UNK]"),
                                     string_or(def, "continuing_subword_prefix", "##"), max_chars);
}

}  // namespace talvorine::tok
