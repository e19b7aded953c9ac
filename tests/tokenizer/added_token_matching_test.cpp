// Which added tokens a text holds: the one-pass matcher and the flags applied
// on its matches, each against a naive scan that tries every token at every
// position, on random token sets and texts; and the cost of a token that
// almost matches everywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "complete_added_tokens.h"
#include "support/growth.h"
#include "tokenizer/added_tokens.h"
#include "tokenizer/token_matcher.h"
#include "tokenizer/tokenizer.h"
#include "tokenizer/unicode.h"

namespace talvorine {
namespace {

using tok::AddedToken;
using tok::Span;
using tok::TokenMatcher;

std::string random_text(std::mt19937& rng, const std::vector<std::string>& alphabet, std::size_t max_pieces) {
  std::string out;
  for (std::size_t n = rng() % (max_pieces + 1); n > 0; --n) out += alphabet[rng() % alphabet.size()];
  return out;
}

// The longest key starting at each position (of equal keys the first), tried one by one.
std::vector<std::tuple<std::size_t, std::uint32_t, std::uint32_t>> naive_starts(
    std::string_view text, const std::vector<std::pair<std::string_view, std::uint32_t>>& keys) {
  std::vector<std::tuple<std::size_t, std::uint32_t, std::uint32_t>> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::pair<std::string_view, std::uint32_t>* best = nullptr;
    for (const auto& key : keys) {
      if (!key.first.empty() && text.substr(i).starts_with(key.first) &&
          (best == nullptr || key.first.size() > best->first.size())) {
        best = &key;
      }
    }
    if (best != nullptr) out.emplace_back(i, static_cast<std::uint32_t>(best->first.size()), best->second);
  }
  return out;
}

TEST(AddedTokenMatching, MatcherFindsWhatANaiveScanFinds) {
  struct Case {
    const char* what;
    std::vector<std::string> alphabet;
    std::size_t max_keys, max_key_pieces, max_text_pieces;
  } cases[] = {
      // Two letters: keys overlap and share suffixes everywhere, so failure links run deep.
      {"two letters", {"a", "b"}, 8, 10, 120},
      {"bytes at both ends, and multi-byte text", {"a", std::string(1, '\0'), "\xff", "\xc3\xa9", "b"}, 6, 4, 40},
      {"many keys", {"a", "b", "c"}, 200, 6, 200},
  };
  std::mt19937 rng(20240611);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int trial = 0; trial < 300; ++trial) {
      std::vector<std::string> contents(rng() % (c.max_keys + 1));
      std::vector<std::pair<std::string_view, std::uint32_t>> keys;
      for (std::string& s : contents) {
        s = random_text(rng, c.alphabet, c.max_key_pieces);  // may be empty or repeat an earlier key
        keys.emplace_back(s, static_cast<std::uint32_t>(keys.size()));
      }
      const TokenMatcher matcher(keys);
      EXPECT_EQ(matcher.empty(), std::all_of(contents.begin(), contents.end(), [](auto& s) { return s.empty(); }));
      for (int t = 0; t < 5; ++t) {
        const std::string text = random_text(rng, c.alphabet, c.max_text_pieces);
        std::vector<std::tuple<std::size_t, std::uint32_t, std::uint32_t>> got;
        for (const TokenMatcher::Match& m : matcher.starts(text)) got.emplace_back(m.start, m.length, m.value);
        ASSERT_EQ(got, naive_starts(text, keys)) << "text " << ::testing::PrintToString(text) << " trial " << trial;
      }
    }
  }
}

// A model with an empty vocabulary: added tokens get the ids 0, 1, 2...
class NoModel : public tok::Model {
 public:
  void tokenize(std::string_view, std::vector<std::uint32_t>&) const override {}
  std::optional<std::uint32_t> token_to_id(std::string_view) const override { return std::nullopt; }
  std::optional<std::string_view> id_to_token(std::uint32_t) const override { return std::nullopt; }
  std::size_t vocab_size() const override { return 0; }
};

// The code point that ends at byte i, and the one that starts there (U+0000 when none).
char32_t before(std::string_view text, std::size_t i) {
  if (i == 0) return 0;
  std::size_t start = i - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return tok::next_code_point(text, start);
}
char32_t after(std::string_view text, std::size_t i) { return i < text.size() ? tok::next_code_point(text, i) : 0; }
std::size_t width(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Leftmost start, then the longest token there; a single_word match with a
// word character beside it is dropped. The search goes on after the match, not
// after the whitespace rstrip takes in; lstrip takes in none already taken,
// and a match it leaves empty (or running backward) is dropped.
std::vector<Span> naive_find(std::string_view text, const std::vector<AddedToken>& tokens, bool normalized) {
  std::vector<Span> spans;
  std::size_t done = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t start = pos;
    const AddedToken* best = nullptr;
    for (; start < text.size(); ++start) {
      for (const AddedToken& t : tokens) {
        if (t.normalized == normalized && text.substr(start).starts_with(t.content) &&
            (best == nullptr || t.content.size() > best->content.size())) {
          best = &t;
        }
      }
      if (best != nullptr) break;
    }
    if (best == nullptr) break;
    std::size_t stop = start + best->content.size();
    pos = stop;
    if (best->single_word &&
        (tok::is_regex_word_char(before(text, start)) || tok::is_regex_word_char(after(text, stop)))) {
      continue;
    }
    if (best->lstrip) {
      while (start > 0 && tok::is_whitespace(before(text, start))) start -= width(before(text, start));
      start = std::max(start, done);
    }
    while (best->rstrip && stop < text.size() && tok::is_whitespace(after(text, stop))) {
      stop += width(after(text, stop));
    }
    if (start >= stop) continue;
    if (done < start) spans.push_back(Span{done, start, std::nullopt});
    spans.push_back(Span{start, stop, static_cast<std::uint32_t>(best - tokens.data())});
    done = stop;
  }
  if (done < text.size() || text.empty()) spans.push_back(Span{done, text.size(), std::nullopt});
  return spans;
}

TEST(AddedTokenMatching, FlagsActOnTheMatchesAsANaiveScanDoes) {
  const std::vector<std::string> alphabet = {"a", "b", " ", "\xc3\xa9", "\xe3\x80\x80", "-", "_"};
  const NoModel model;
  std::mt19937 rng(7);
  for (int trial = 0; trial < 3000; ++trial) {
    std::vector<AddedToken> tokens;
    for (std::size_t n = 1 + rng() % 6; n > 0; --n) {
      AddedToken t;
      t.content = random_text(rng, alphabet, 4);
      bool repeated = false;
      for (const AddedToken& u : tokens) repeated |= u.content == t.content;
      if (t.content.empty() || repeated) continue;  // distinct contents: token i has id i
      unsigned flags = rng();
      t.single_word = flags & 1;
      t.lstrip = flags & 2;
      t.rstrip = flags & 4;
      t.normalized = flags & 8;
      tokens.push_back(t);
    }
    tok::AddedVocabulary added;
    added.add(tokens, model, nullptr);
    for (int t = 0; t < 5; ++t) {
      const std::string text = random_text(rng, alphabet, 16);
      for (bool normalized : {false, true}) {
        auto got = added.find(text, normalized);
        auto want = naive_find(text, tokens, normalized);
        ASSERT_EQ(got.size(), want.size()) << ::testing::PrintToString(text) << " trial " << trial;
        for (std::size_t i = 0; i < got.size(); ++i) {
          EXPECT_EQ(got[i].start, want[i].start);
          EXPECT_EQ(got[i].end, want[i].end);
          EXPECT_EQ(got[i].id, want[i].id);
        }
      }
    }
  }
}

TEST(AddedTokenMatching, CostGrowsWithTheTextNotWithTextTimesTokenLength) {
  // Over n "a", a token of n/2 "a" and a "c" almost matches at every position;
  // with "a" also a token, every position matches and the longer token must
  // still be ruled out there.
  struct Case {
    const char* what;
    const char* extra_tokens;
  } cases[] = {{"no match", ""}, {"a match at every position", R"({"content": "a"},)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    struct Input {
      Tokenizer tok;
      std::string text;
    };
    auto make = [&](std::size_t n) {
      const std::string added =
          "[" + std::string(c.extra_tokens) + R"({"content": ")" + std::string(n / 2, 'a') + R"(c"}])";
      return Input{Tokenizer::from_json(R"({"model": {"type": "BPE", "vocab": {"a": 0, "c": 1}, "merges": []},
          "added_tokens": )" + test::complete_added_tokens(added) +
                                        "}"),
                   std::string(n, 'a')};
    };
    const double ratio = testing::growth_ratio(
        make, [](const Input& in) { EXPECT_EQ(in.tok.encode(in.text).ids.size(), in.text.size()); }, 20000);
    EXPECT_LT(ratio, 8.0);
  }
}

TEST(AddedTokenMatching, StripCostGrowsWithTheText) {
  // One token " " over n spaces: it matches at every position, and each match
  // sits in a white space run as long as the text, which lstrip could look
  // back over and rstrip ahead over.
  for (const char* flag : {"lstrip", "rstrip"}) {
    SCOPED_TRACE(flag);
    const std::string added = R"([{"content": " ", ")" + std::string(flag) + R"(": true}])";
    const Tokenizer tok = Tokenizer::from_json(R"({"model": {"type": "BPE", "vocab": {" ": 0}, "merges": []},
        "added_tokens": )" + test::complete_added_tokens(added) +
                                               "}");
    const double ratio = testing::growth_ratio(
        [](std::size_t n) { return std::string(n, ' '); },
        [&](const std::string& text) { EXPECT_EQ(tok.encode(text).ids.size(), text.size()); }, 10000);
    EXPECT_LT(ratio, 8.0);
  }
}

}  // namespace
}  // namespace talvorine
