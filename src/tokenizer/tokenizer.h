// Tokenizer for tokenizer.json definitions and for byte-pair-encoding
// vocabularies given as vocab.json + merges.txt.
//
// Encoding runs: added-token extraction, normalizer, pre-tokenizer, model,
// truncation, post-processor (special tokens), padding. A Tokenizer is
// immutable after loading; copies share it and it may be used from several
// threads at once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvorine {

struct Encoding {
  std::vector<std::uint32_t> ids;
  std::vector<std::uint32_t> attention_mask;  // 1 for real tokens, 0 for padding
};

class Tokenizer {
 public:
  // Throws talvorine::Error for malformed JSON and names any unsupported component.
  static Tokenizer from_json(std::string_view json);
  static Tokenizer from_file(const std::string& path);
  // A bare BPE tokenizer: no normalizer, pre-tokenizer, post-processor,
  // decoder, added tokens, truncation or padding; no unknown token, no
  // subword prefix or suffix, no byte fallback.
  static Tokenizer from_bpe_files(const std::string& vocab_json_path, const std::string& merges_txt_path);

  // Throws talvorine::Error when the text is not valid UTF-8 or cannot be
  // encoded with this definition.
  Encoding encode(std::string_view text, bool add_special_tokens = true) const;
  Encoding encode_pair(std::string_view first, std::string_view second, bool add_special_tokens = true) const;

  // Ids map to tokens (added tokens first, then the vocabulary; unknown ids
  // are skipped), then the decoder joins them (without one: joined by spaces).
  std::string decode(const std::vector<std::uint32_t>& ids, bool skip_special_tokens = false) const;

  // Whether the definition has a decoder; without one a token decodes to its own text.
  bool has_decoder() const;

  std::optional<std::uint32_t> token_to_id(std::string_view token) const;
  std::optional<std::string> id_to_token(std::uint32_t id) const;

  struct Impl;

 private:
  explicit Tokenizer(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<const Impl> impl_;
};

}  // namespace talvorine
