#include "tokenizer/added_tokens.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/format.h"
#include "tokenizer/unicode.h"

namespace talvorine::tok {

std::uint32_t AddedVocabulary::first_new_id(const Model& model) const {
  std::size_t vocab_size = model.vocab_size();
  if (vocab_size > UINT32_MAX) throw Error("added tokens: vocabulary too large");
  if (max_id_ && (*max_id_ >= vocab_size || vocab_size == 0)) {
    if (*max_id_ == UINT32_MAX) throw Error("added tokens: id space exhausted");
    return *max_id_ + 1;
  }
  return static_cast<std::uint32_t>(vocab_size);
}

const std::uint32_t* AddedVocabulary::index_of(std::uint32_t id) const {
  if (id >= dense_base_ && id - dense_base_ < dense_index_.size()) return &dense_index_[id - dense_base_];
  auto it = sparse_index_.find(id);
  return it == sparse_index_.end() ? nullptr : &it->second;
}

void AddedVocabulary::add(std::vector<AddedToken> tokens, const Model& model, const Normalizer* normalizer) {
  if (tokens_.size() + tokens.size() >= UINT32_MAX) throw Error("added tokens: too many");
  std::uint64_t next = first_new_id(model);
  if (dense_index_.empty()) dense_base_ = static_cast<std::uint32_t>(next);
  by_content_.reserve(by_content_.size() + tokens.size());
  tokens_.reserve(tokens_.size() + tokens.size());
  for (AddedToken& t : tokens) {
    if (t.content.empty()) continue;
    if (t.special) special_.insert(t.content, 0);
    std::uint32_t id;
    if (auto known = by_content_.find(t.content)) {
      id = *known;
    } else {
      if (auto in_model = model.token_to_id(t.content)) {
        id = *in_model;
      } else {
        if (next > UINT32_MAX) throw Error("added tokens: id space exhausted");
        id = static_cast<std::uint32_t>(next++);
      }
      by_content_.insert(t.content, id);
    }
    max_id_ = std::max(max_id_.value_or(0), id);
    if (const std::uint32_t* index = index_of(id)) {
      tokens_[*index].token = std::move(t);  // the same id again: the last registration counts
      continue;
    }
    auto index = static_cast<std::uint32_t>(tokens_.size());
    if (id >= dense_base_ && id - dense_base_ == dense_index_.size()) {
      dense_index_.push_back(index);
    } else {
      sparse_index_.emplace(id, index);
    }
    tokens_.push_back(Entry{std::move(t), id, std::nullopt});
  }

  // Matching tables over the raw contents and over the normalised ones.
  std::vector<std::pair<std::string_view, std::uint32_t>> raw, normalized;
  empty_normalized_.reset();
  for (std::size_t i = 0; i < tokens_.size(); ++i) {
    Entry& e = tokens_[i];
    const AddedToken& t = e.token;
    auto index = static_cast<std::uint32_t>(i);
    e.normalized_content.reset();
    if (!t.normalized) {
      raw.emplace_back(t.content, index);
    } else if (normalizer == nullptr) {
      normalized.emplace_back(t.content, index);
    } else {
      normalizer->normalize(e.normalized_content.emplace(t.content));
      normalized.emplace_back(*e.normalized_content, index);
      if (e.normalized_content->empty() && !empty_normalized_) empty_normalized_ = index;
    }
  }
  raw_ = TokenMatcher(raw);
  normalized_ = TokenMatcher(normalized);
}

const std::string* AddedVocabulary::id_to_token(std::uint32_t id) const {
  const std::uint32_t* index = index_of(id);
  if (index == nullptr) return nullptr;
  const Entry& e = tokens_[*index];
  return e.normalized_content ? &*e.normalized_content : &e.token.content;
}

namespace {
bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The code point that ends just before byte `end`.
char32_t last_code_point(std::string_view text, std::size_t end) {
  std::size_t start = end - 1;
  while (start > 0 && continuation_byte(text[start])) --start;
  return next_code_point(text, start);
}

// A token whose normalized form is empty matches at every character
// boundary where no other token starts, the end of the text included.
std::vector<TokenMatcher::Match> with_empty_matches(std::string_view text, std::vector<TokenMatcher::Match> found,
                                                   std::uint32_t value) {
  std::vector<TokenMatcher::Match> all;
  all.reserve(found.size() + text.size() + 1);
  auto next = found.begin();
  for (std::size_t pos = 0;;) {
    while (next != found.end() && next->start < pos) all.push_back(*next++);
    if (next != found.end() && next->start == pos) {
      all.push_back(*next++);
    } else {
      all.push_back(TokenMatcher::Match{pos, 0, value});
    }
    if (pos == text.size()) break;
    next_code_point(text, pos);
  }
  return all;
}
}  // namespace

std::vector<Span> AddedVocabulary::find(std::string_view text, bool normalized_tokens) const {
  const TokenMatcher& matcher = normalized_tokens ? normalized_ : raw_;
  std::vector<TokenMatcher::Match> found = matcher.starts(text);
  if (normalized_tokens && empty_normalized_) found = with_empty_matches(text, std::move(found), *empty_normalized_);
  auto match = found.begin();
  std::vector<Span> spans;
  std::size_t done = 0;  // end of the last emitted span
  std::size_t pos = 0;   // where the next match search starts
  // The white space run last found by rstrip: [space_from, space_to), which
  // ends before a character that is not white space or at the end of the text.
  std::size_t space_from = 0, space_to = 0;
  bool space_found = false;
  // The end of the last match that was not empty: no empty match is found there.
  std::size_t match_end = SIZE_MAX;
  while (true) {
    // Leftmost start, then longest token.
    while (match != found.end() && match->start < pos) ++match;
    if (match == found.end()) break;
    std::size_t start = match->start;
    std::size_t stop = start + match->length;
    const AddedToken& added = tokens_[match->value].token;
    const std::uint32_t id = tokens_[match->value].id;
    if (match->length == 0) {
      pos = start + 1;
      // Nor is one inside what an earlier match took looked at again.
      if (start == match_end || start < done) continue;
    } else {
      pos = match_end = stop;
    }
    if (added.single_word) {
      bool word_before = start > 0 && is_regex_word_char(last_code_point(text, start));
      std::size_t k = stop;
      bool word_after = stop < text.size() && is_regex_word_char(next_code_point(text, k));
      if (word_before || word_after) continue;
    }
    if (added.lstrip) {
      // White space before `done` is taken already: each byte is looked at
      // by one match at most.
      while (start > done) {
        std::size_t prev = start - 1;
        while (prev > done && continuation_byte(text[prev])) --prev;
        std::size_t k = prev;
        if (!is_whitespace(next_code_point(text, k))) break;
        start = prev;
      }
      start = std::max(start, done);
    }
    if (added.rstrip) {
      if (!space_found || stop < space_from || stop > space_to) {
        space_found = true;
        space_from = stop;
        while (stop < text.size()) {
          std::size_t k = stop;
          if (!is_whitespace(next_code_point(text, k))) break;
          stop = k;
        }
        space_to = stop;
      }
      stop = space_to;
    }
    // lstrip may leave nothing: the white space was taken by an earlier
    // token's rstrip, up to or past this token's end. Such a span is dropped.
    // An empty match that takes no white space still splits the text there.
    if (start >= stop) {
      if (match->length == 0 && done < start) {
        spans.push_back(Span{done, start, std::nullopt});
        done = start;
      }
      continue;
    }
    if (done < start) spans.push_back(Span{done, start, std::nullopt});
    spans.push_back(Span{start, stop, id});
    done = stop;
  }
  if (done < text.size() || text.empty()) spans.push_back(Span{done, text.size(), std::nullopt});
  return spans;
}

namespace {

[[noreturn]] void field_error(std::string_view fault, std::string_view field) {
  throw Error(fmt("added token: {} \"{}\"", fault, field));
}

// One entry of the list as written. Every member is required (other names are
// ignored) and may be given once. Faults are reported after the whole entry
// has been read, whatever the order of its members: a repeated member first,
// then a value of the wrong kind, then a missing member, each in the order of
// kNames.
class AddedTokenEntry {
 public:
  // Reads the object that r.value() started.
  void read(JsonReader& r) {
    std::fill(std::begin(count_), std::end(count_), 0);
    r.for_each_member(
        [&](std::string_view key, JsonKind kind) {
          const auto* name = std::find(std::begin(kNames), std::end(kNames), key);
          auto f = static_cast<std::size_t>(name - std::begin(kNames));
          if (f == kFields || count_[f]++ > 0) {
            r.skip(kind);
            return;
          }
          kind_[f] = kind;
          if (f == kContent && kind == JsonKind::String) {
            content_.assign(r.string(scratch_));
          } else if (f == kId && kind == JsonKind::Number) {
            id_ = r.number();
          } else if (f != kContent && f != kId && kind == JsonKind::Bool) {
            flags_[f] = r.boolean();
          } else {
            r.skip(kind);
          }
        },
        key_scratch_);
  }

  // The token, or the first fault of the entry.
  AddedToken token() {
    for (std::size_t f = 0; f < kFields; ++f) {
      if (count_[f] > 1) field_error("duplicate field", kNames[f]);
    }
    for (std::size_t f = 0; f < kFields; ++f) {
      if (count_[f] == 0) continue;
      if (f == kContent) {
        if (kind_[f] != JsonKind::String) json_kind_error("added token content", "a string");
      } else if (f == kId) {
        // The id is informational: ids are assigned as the tokens are registered.
        if (kind_[f] != JsonKind::Number) json_kind_error("added token id", "an unsigned 32-bit integer");
        id_.as_u32("added token id");
      } else if (kind_[f] != JsonKind::Bool) {
        json_kind_error(kNames[f], "a boolean");
      }
    }
    for (std::size_t f = 0; f < kFields; ++f) {
      if (count_[f] == 0) field_error("missing field", kNames[f]);
    }
    AddedToken t;
    t.content = std::move(content_);
    t.special = flags_[kSpecial];
    t.single_word = flags_[kSingleWord];
    t.lstrip = flags_[kLstrip];
    t.rstrip = flags_[kRstrip];
    t.normalized = flags_[kNormalized];
    return t;
  }

 private:
  enum Field : std::size_t { kContent, kSpecial, kSingleWord, kLstrip, kRstrip, kNormalized, kId, kFields };
  static constexpr std::string_view kNames[kFields] = {"content", "special",    "single_word", "lstrip",
                                                       "rstrip",  "normalized", "id"};

  std::size_t count_[kFields] = {};  // members of each name in the entry
  JsonKind kind_[kFields] = {};      // of the first member of each name
  bool flags_[kFields] = {};         // the flags' values, by field
  std::string content_;
  JsonNumber id_;
  std::string scratch_, key_scratch_;
};

}  // namespace

std::vector<AddedToken> read_added_tokens(const Json& list) {
  JsonReader r = list.reader();
  if (r.value() != JsonKind::Array) json_kind_error("added_tokens", "an array");
  std::vector<AddedToken> out;
  out.reserve(list.raw().entries);
  AddedTokenEntry entry;
  r.for_each_element([&](std::size_t, JsonKind item) {
    if (item != JsonKind::Object) field_error("missing field", "content");  // an entry that is not an object has none
    entry.read(r);
    out.push_back(entry.token());
  });
  return out;
}

}  // namespace talvorine::tok
