#include "tokenizer/tokenizer.h"

#include "platform/error.h"
#include "platform/file_read.h"
#include "platform/text.h"
#include "tokenizer/added_tokens.h"
#include "tokenizer/bpe.h"
#include "tokenizer/decoders.h"
#include "tokenizer/json.h"
#include "tokenizer/limits.h"
#include "tokenizer/model.h"
#include "tokenizer/normalizers.h"
#include "tokenizer/post_processors.h"
#include "tokenizer/pre_tokenizers.h"
#include "tokenizer/unicode.h"

namespace talvorine {

using namespace tok;

struct Tokenizer::Impl {
  std::unique_ptr<Normalizer> normalizer;
  std::unique_ptr<PreTokenizer> pre_tokenizer;
  std::unique_ptr<Model> model;
  std::unique_ptr<PostProcessor> post_processor;
  std::unique_ptr<Decoder> decoder;
  AddedVocabulary added;
  std::optional<Truncation> truncation;
  std::optional<Padding> padding;

  // `cut_short` tells whether truncation stopped the model before the end of the text.
  Ids encode_sequence(std::string_view text, bool& cut_short) const;
  Encoding finish(std::vector<Ids> parts, bool add_special_tokens, bool cut_short) const;
};

namespace {

// The tables read straight from the text: the model's, and the added tokens.
std::span<const Json::Path> raw_members() {
  static const std::vector<Json::Path> paths = [] {
    std::vector<Json::Path> p(model_raw_members().begin(), model_raw_members().end());
    p.push_back({"added_tokens"});
    return p;
  }();
  return paths;
}

template <class T, class F>
std::unique_ptr<T> optional_component(const Json& root, std::string_view key, F make) {
  const Json* def = root.find(key);
  if (def == nullptr || def->is_null()) return nullptr;
  return make(*def, 0);
}

}  // namespace

Tokenizer Tokenizer::from_json(std::string_view json) {
  Json root = Json::parse(json, raw_members());
  if (!root.is_object()) throw Error("tokenizer definition must be a JSON object");
  auto impl = std::make_shared<Impl>();
  impl->normalizer = optional_component<Normalizer>(root, "normalizer", make_normalizer);
  impl->pre_tokenizer = optional_component<PreTokenizer>(root, "pre_tokenizer", make_pre_tokenizer);
  impl->model = make_model(required(root, "model", "tokenizer definition"));
  impl->post_processor = optional_component<PostProcessor>(root, "post_processor", make_post_processor);
  impl->decoder = optional_component<Decoder>(root, "decoder", make_decoder);
  if (const Json* added = root.find("added_tokens")) {
    impl->added.add(read_added_tokens(*added), *impl->model, impl->normalizer.get());
  }
  impl->truncation = Truncation::from_json(root.find("truncation"));
  impl->padding = Padding::from_json(root.find("padding"));
  return Tokenizer(std::move(impl));
}

Tokenizer Tokenizer::from_file(const std::string& path) { return from_json(FileContent(path).bytes()); }

Tokenizer Tokenizer::from_bpe_files(const std::string& vocab_json_path, const std::string& merges_txt_path) {
  auto impl = std::make_shared<Impl>();
  impl->model = make_bpe_from_texts(FileContent(vocab_json_path).bytes(), FileContent(merges_txt_path).bytes());
  return Tokenizer(std::move(impl));
}

namespace {

// Whether the normalizer keeps the first character of `text`: where it drops
// it (white space under Strip, a control character under clean_text), what
// follows does not start at the origin of the input.
bool keeps_first_character(const Normalizer& normalizer, std::string_view text) {
  std::size_t end = 0;
  next_code_point(text, end);
  std::string first(text.substr(0, end));
  normalizer.normalize(first);
  return !first.empty();
}

}  // namespace

Ids Tokenizer::Impl::encode_sequence(std::string_view text, bool& cut_short) const {
  if (!is_valid_utf8(text)) throw Error("text to encode is not valid UTF-8");
  cut_short = false;
  Ids ids;
  // Truncation on the right stops the model once the sequence has as many
  // ids as it keeps: what follows would be cut, and is not encoded.
  const std::size_t enough = truncation && truncation->direction == Side::Right ? truncation->max_length : SIZE_MAX;
  std::vector<Piece> pieces;
  const std::vector<Span> raws = added.find(text, false);
  for (std::size_t r = 0; r < raws.size(); ++r) {
    const Span& raw = raws[r];
    if (raw.id) {
      ids.push_back(*raw.id);
      continue;
    }
    // Nothing makes tokens out of empty text, whatever the normalizer would add.
    if (raw.start == raw.end) continue;
    std::string segment(text.substr(raw.start, raw.end - raw.start));
    bool at_origin = raw.start == 0;
    if (normalizer) {
      if (at_origin) at_origin = keeps_first_character(*normalizer, segment);
      normalizer->normalize(segment);
    }
    const std::vector<Span> spans = added.find(segment, true);
    for (std::size_t s = 0; s < spans.size(); ++s) {
      const Span& span = spans[s];
      if (span.id) {
        ids.push_back(*span.id);
        continue;
      }
      if (span.start == span.end) continue;
      pieces.clear();
      pieces.push_back(Piece{segment.substr(span.start, span.end - span.start), at_origin && span.start == 0});
      if (pre_tokenizer) pre_tokenizer->pre_tokenize(pieces);
      for (std::size_t k = 0; k < pieces.size(); ++k) {
        model->tokenize(pieces[k].text, ids);
        if (ids.size() >= enough) {
          cut_short = k + 1 < pieces.size() || s + 1 < spans.size() || r + 1 < raws.size();
          return ids;
        }
      }
    }
  }
  return ids;
}

Encoding Tokenizer::Impl::finish(std::vector<Ids> parts, bool add_special_tokens, bool cut_short) const {
  bool pair = parts.size() == 2;
  if (truncation) {
    // Text left out counts as too long, whatever it would have made.
    if (cut_short && !pair && truncation->strategy == Truncation::Strategy::OnlySecond) {
      throw Error("truncation: the second sequence is missing");
    }
    std::size_t added_count = add_special_tokens && post_processor ? post_processor->added_tokens(pair) : 0;
    // With fewer places than special tokens, each sequence keeps as many ids
    // as there are places, and at least one, as in Hugging Face tokenizers.
    if (added_count <= truncation->max_length) {
      truncation->apply(parts, truncation->max_length - added_count);
    } else {
      truncation->apply_each(parts, std::max<std::size_t>(truncation->max_length, 1));
    }
  }
  if (post_processor) post_processor->process(parts, add_special_tokens);
  Encoding enc;
  for (const Ids& p : parts) enc.ids.insert(enc.ids.end(), p.begin(), p.end());
  enc.attention_mask.assign(enc.ids.size(), 1);
  if (padding) padding->apply(enc.ids, enc.attention_mask);
  return enc;
}

Encoding Tokenizer::encode(std::string_view text, bool add_special_tokens) const {
  std::vector<Ids> parts;
  bool cut_short = false;
  parts.push_back(impl_->encode_sequence(text, cut_short));
  return impl_->finish(std::move(parts), add_special_tokens, cut_short);
}

Encoding Tokenizer::encode_pair(std::string_view first, std::string_view second, bool add_special_tokens) const {
  std::vector<Ids> parts;
  bool first_cut = false, second_cut = false;
  parts.push_back(impl_->encode_sequence(first, first_cut));
  parts.push_back(impl_->encode_sequence(second, second_cut));
  return impl_->finish(std::move(parts), add_special_tokens, first_cut || second_cut);
}

std::string Tokenizer::decode(const std::vector<std::uint32_t>& ids, bool skip_special_tokens) const {
  std::vector<std::string> tokens;
  tokens.reserve(ids.size());
  for (std::uint32_t id : ids) {
    std::optional<std::string> token = id_to_token(id);
    if (!token) continue;
    if (skip_special_tokens && impl_->added.is_special(*token)) continue;
    tokens.push_back(std::move(*token));
  }
  if (impl_->decoder) {
    impl_->decoder->decode_chain(tokens);
    std::string out;
    for (const auto& t : tokens) out += t;
    return out;
  }
  std::string out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i > 0) out += ' ';
    out += tokens[i];
  }
  return out;
}

bool Tokenizer::has_decoder() const { return impl_->decoder != nullptr; }

std::optional<std::uint32_t> Tokenizer::token_to_id(std::string_view token) const {
  if (auto id = impl_->added.token_to_id(token)) return id;
  return impl_->model->token_to_id(token);
}

std::optional<std::string> Tokenizer::id_to_token(std::uint32_t id) const {
  if (const std::string* t = impl_->added.id_to_token(id)) return *t;
  if (auto t = impl_->model->id_to_token(id)) return std::string(*t);
  return std::nullopt;
}

}  // namespace talvorine
