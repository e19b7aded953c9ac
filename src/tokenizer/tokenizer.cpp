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
  // Whether the pre-tokenizer treats the piece at the start of the input apart.
  bool origin_matters = false;

  // How many ids a sequence needs before the model may stop: truncation
  // would cut the rest. None without truncation.
  std::size_t enough_ids() const;
  // The model stops once the sequence has enough_ids().
  Ids encode_sequence(std::string_view text) const;
  template <class F>
  void for_each_item(std::string_view text, F&& f) const;
  Encoding finish(std::vector<Ids> parts, bool add_special_tokens) const;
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
  impl->origin_matters = impl->pre_tokenizer && impl->pre_tokenizer->uses_origin();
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

// Calls f(id, piece) for each added token (its id, and a null piece) and
// each pre-tokenized piece (no id) of `text`, in order, until f returns false.
template <class F>
void Tokenizer::Impl::for_each_item(std::string_view text, F&& f) const {
  std::vector<Piece> pieces;
  for (const Span& raw : added.find(text, false)) {
    if (raw.id) {
      if (!f(raw.id, nullptr)) return;
      continue;
    }
    // Nothing makes tokens out of empty text, whatever the normalizer would add.
    if (raw.start == raw.end) continue;
    std::string segment(text.substr(raw.start, raw.end - raw.start));
    bool at_origin = raw.start == 0;
    if (normalizer) {
      if (at_origin && origin_matters) at_origin = keeps_first_character(*normalizer, segment);
      normalizer->normalize(segment);
    }
    for (const Span& span : added.find(segment, true)) {
      if (span.id) {
        if (!f(span.id, nullptr)) return;
        continue;
      }
      if (span.start == span.end) continue;
      pieces.clear();
      pieces.push_back(Piece{segment.substr(span.start, span.end - span.start), at_origin && span.start == 0});
      if (pre_tokenizer) pre_tokenizer->pre_tokenize(pieces);
      for (const Piece& p : pieces) {
        if (!f(std::nullopt, &p.text)) return;
      }
    }
  }
}

std::size_t Tokenizer::Impl::enough_ids() const {
  // OnlySecond cuts the second sequence alone: the model encodes all of the first.
  if (!truncation || truncation->strategy == Truncation::Strategy::OnlySecond) return SIZE_MAX;
  return truncation->max_length;
}

Ids Tokenizer::Impl::encode_sequence(std::string_view text) const {
  if (!is_valid_utf8(text)) throw Error("text to encode is not valid UTF-8");
  const std::size_t enough = enough_ids();
  Ids ids;
  // Truncation stops the model once the sequence has as many ids as it
  // keeps, counting from the side it keeps: the rest would be cut, and is not
  // encoded. The model encodes at least one piece.
  if (enough == SIZE_MAX || truncation->direction == Side::Right) {
    bool full = false;
    for_each_item(text, [&](std::optional<std::uint32_t> id, const std::string* piece) {
      if (full) return false;
      if (id) {
        ids.push_back(*id);
      } else {
        model->tokenize(*piece, ids);
        full = ids.size() >= enough;
      }
      return true;
    });
    return ids;
  }
  struct Item {
    std::optional<std::uint32_t> id;
    std::string piece;
  };
  std::vector<Item> items;
  for_each_item(text, [&](std::optional<std::uint32_t> id, const std::string* piece) {
    items.push_back(Item{id, piece ? *piece : std::string()});
    return true;
  });
  std::vector<Ids> encoded(items.size());
  std::size_t count = 0, first = items.size();
  while (first > 0) {
    if (count >= enough && first < items.size() && !items[first].id) break;
    Item& item = items[--first];
    if (item.id) {
      encoded[first].push_back(*item.id);
    } else {
      model->tokenize(item.piece, encoded[first]);
    }
    count += encoded[first].size();
  }
  ids.reserve(count);
  for (std::size_t i = first; i < items.size(); ++i) ids.insert(ids.end(), encoded[i].begin(), encoded[i].end());
  return ids;
}

Encoding Tokenizer::Impl::finish(std::vector<Ids> parts, bool add_special_tokens) const {
  bool pair = parts.size() == 2;
  if (truncation) {
    std::size_t added_count = add_special_tokens && post_processor ? post_processor->added_tokens(pair) : 0;
    // With fewer places than special tokens nothing is cut, as in Hugging
    // Face tokenizers: the model's early stop alone shortened the sequences.
    if (added_count <= truncation->max_length) truncation->apply(parts, truncation->max_length - added_count);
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
  parts.push_back(impl_->encode_sequence(text));
  return impl_->finish(std::move(parts), add_special_tokens);
}

Encoding Tokenizer::encode_pair(std::string_view first, std::string_view second, bool add_special_tokens) const {
  std::vector<Ids> parts;
  parts.push_back(impl_->encode_sequence(first));
  parts.push_back(impl_->encode_sequence(second));
  return impl_->finish(std::move(parts), add_special_tokens);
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
  // No tokens decode to nothing, whatever a decoder would make of empty text.
  if (tokens.empty()) return {};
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
