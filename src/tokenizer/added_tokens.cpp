#include "tokenizer/added_tokens.h"

#include <algorithm>

#include "platform/error.h"
#include "tokenizer/unicode.h"

namespace talvorine::tok {

void AddedVocabulary::Trie::insert(std::string_view key, std::size_t token_index) {
  if (key.empty()) return;
  std::uint32_t node = 0;
  for (char ch : key) {
    auto c = static_cast<unsigned char>(ch);
    auto it = children[node].find(c);
    if (it == children[node].end()) {
      auto child = static_cast<std::uint32_t>(children.size());
      children[node].emplace(c, child);
      children.emplace_back();
      token.push_back(-1);
      node = child;
    } else {
      node = it->second;
    }
  }
  if (token[node] < 0) token[node] = static_cast<std::int64_t>(token_index);
  first_byte[static_cast<unsigned char>(key[0])] = true;
}

std::uint32_t AddedVocabulary::next_id(const Model& model) const {
  auto vocab_size = model.vocab_size();
  if (by_content_.empty()) {
    if (vocab_size > UINT32_MAX) throw Error("added tokens: vocabulary too large");
    return static_cast<std::uint32_t>(vocab_size);
  }
  if (max_id_ >= vocab_size || vocab_size == 0) {
    if (max_id_ == UINT32_MAX) throw Error("added tokens: id space exhausted");
    return max_id_ + 1;
  }
  return static_cast<std::uint32_t>(vocab_size);
}

void AddedVocabulary::add(const std::vector<AddedToken>& tokens, const Model& model, const Normalizer* normalizer) {
  for (const AddedToken& t : tokens) {
    if (t.content.empty()) continue;
    std::string key = t.content;
    key += {'\0', static_cast<char>(t.special), static_cast<char>(t.single_word), static_cast<char>(t.lstrip),
            static_cast<char>(t.rstrip), static_cast<char>(t.normalized)};
    if (!seen_.insert(std::move(key)).second) continue;  // the very same token again
    std::uint32_t id;
    if (auto known = token_to_id(t.content)) {
      id = *known;
    } else if (auto in_model = model.token_to_id(t.content)) {
      id = *in_model;
    } else {
      id = next_id(model);
    }
    by_content_[t.content] = id;
    max_id_ = std::max(max_id_, id);
    by_id_[id] = t.content;
    if (t.special && special_set_.insert(t.content).second) {
      special_.push_back(t);
    } else if (special_set_.count(t.content) == 0) {
      normal_.push_back(t);
    }
  }
  tokens_.clear();
  for (const auto* list : {&special_, &normal_}) {
    for (const AddedToken& t : *list) tokens_.emplace_back(t, by_content_.at(t.content));
  }
  raw_trie_ = Trie{};
  normalized_trie_ = Trie{};
  for (std::size_t i = 0; i < tokens_.size(); ++i) {
    const AddedToken& t = tokens_[i].first;
    if (!t.normalized) {
      raw_trie_.insert(t.content, i);
    } else {
      std::string pattern = t.content;
      if (normalizer != nullptr) normalizer->normalize(pattern);
      normalized_trie_.insert(pattern, i);
    }
  }
}

std::optional<std::uint32_t> AddedVocabulary::token_to_id(std::string_view token) const {
  auto it = by_content_.find(std::string(token));
  if (it == by_content_.end()) return std::nullopt;
  return it->second;
}

const std::string* AddedVocabulary::id_to_token(std::uint32_t id) const {
  auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : &it->second;
}

namespace {
// The code point that ends just before byte `end`.
char32_t last_code_point(std::string_view text, std::size_t end) {
  std::size_t start = end - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return next_code_point(text, start);
}
}  // namespace

std::vector<Span> AddedVocabulary::find(std::string_view text, bool normalized_tokens) const {
  const Trie& trie = normalized_tokens ? normalized_trie_ : raw_trie_;
  std::vector<Span> spans;
  std::size_t done = 0;  // end of the last emitted span
  std::size_t pos = 0;   // where the next match search starts
  while (pos < text.size() && trie.children.size() > 1) {
    // Leftmost start, then longest token.
    std::size_t start = pos;
    std::int64_t token = -1;
    std::size_t stop = 0;
    for (; start < text.size(); ++start) {
      if (!trie.first_byte[static_cast<unsigned char>(text[start])]) continue;
      std::uint32_t node = 0;
      for (std::size_t i = start; i < text.size(); ++i) {
        auto it = trie.children[node].find(static_cast<unsigned char>(text[i]));
        if (it == trie.children[node].end()) break;
        node = it->second;
        if (trie.token[node] >= 0) {
          token = trie.token[node];
          stop = i + 1;
        }
      }
      if (token >= 0) break;
    }
    if (token < 0) break;
    pos = stop;
    const auto& [added, id] = tokens_[static_cast<std::size_t>(token)];
    if (added.single_word) {
      bool word_before = start > 0 && is_word_char(last_code_point(text, start));
      std::size_t k = stop;
      bool word_after = stop < text.size() && is_word_char(next_code_point(text, k));
      if (word_before || word_after) continue;
    }
    if (added.lstrip) {
      std::size_t s = start;
      while (s > 0) {
        std::size_t prev = s - 1;
        while (prev > 0 && (static_cast<unsigned char>(text[prev]) & 0xC0) == 0x80) --prev;
        std::size_t k = prev;
        if (!is_whitespace(next_code_point(text, k))) break;
        s = prev;
      }
      start = std::max(s, done);
    }
    if (added.rstrip) {
      while (stop < text.size()) {
        std::size_t k = stop;
        if (!is_whitespace(next_code_point(text, k))) break;
        stop = k;
      }
    }
    if (done < start) spans.push_back(Span{done, start, std::nullopt});
    spans.push_back(Span{start, stop, id});
    done = stop;
  }
  if (done < text.size() || text.empty()) spans.push_back(Span{done, text.size(), std::nullopt});
  return spans;
}

std::vector<AddedToken> added_tokens_from_json(const Json& list) {
  std::vector<AddedToken> out;
  for (const Json& item : list.as_array("added_tokens")) {
    AddedToken t;
    t.content = required(item, "content", "added token").as_string("added token content");
    t.special = bool_or(item, "special", false);
    t.single_word = bool_or(item, "single_word", false);
    t.lstrip = bool_or(item, "lstrip", false);
    t.rstrip = bool_or(item, "rstrip", false);
    t.normalized = bool_or(item, "normalized", !t.special);
    // The id field is informational: ids are assigned as the tokens are registered.
    if (const Json* id = item.find("id")) id->as_u32("added token id");
    out.push_back(std::move(t));
  }
  return out;
}

}  // namespace talvorine::tok
