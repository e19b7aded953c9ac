// Added tokens: how ids are assigned and which registration decides the
// matching flags (expectations taken from the reference implementation), the
// longest-match table underneath, and definitions with many or long tokens.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "complete_added_tokens.h"
#include "tokenizer/token_matcher.h"
#include "tokenizer/tokenizer.h"

namespace talvorine {
namespace {

using Ids = std::vector<std::uint32_t>;

// `added`: entries with the members that matter; the others are filled in.
Tokenizer bpe_with(const std::string& vocab, const std::string& added, bool lowercase = false) {
  // The definition has no merges, so apart from added tokens the model gives one id per character;
  // characters outside the vocabulary, such as "y" or a space below, give no id.
  return Tokenizer::from_json(R"({"normalizer": )" + std::string(lowercase ? R"({"type": "Lowercase"})" : "null") +
                              R"(, "added_tokens": )" + test::complete_added_tokens(added) +
                              R"(, "model": {"type": "BPE", "vocab": )" + vocab + R"(, "merges": []}})");
}

// Worked case two: the vocabulary holds two entries, so new ids start at 2: "x" gets 2, "y" gets
// 3, and "b" keeps its vocabulary id 5 even though 5 is past the vocabulary's size.
TEST(AddedTokens, IdsAndFlagsFollowRegistration) {
  struct Case {
    const char* what;
    const char* vocab;
    const char* added;
    std::vector<std::string> contents;
    Ids ids;  // of `contents`
    const char* text;
    Ids encoded;
    // Adds a Lowercase normalizer; only the normalized-flag cases set it.
    bool lowercase = false;
  } cases[] = {
      {"ids come from the vocabulary, the file's ids are ignored, new ids follow the vocabulary",
       R"({"a": 0, "b": 1, "c": 2})",
       R"([{"id": 7, "content": "b"}, {"id": 10, "content": "x"}, {"id": 3, "content": "y", "special": true},
           {"id": 4, "content": "x"}])",
       {"b", "x", "y"},
       {1, 3, 4},
       "bxyc",
       {1, 3, 4, 2}},
      {"a vocabulary id beyond the vocabulary's size does not move the new ids",
       R"({"a": 0, "b": 5})",
       R"([{"id": 9, "content": "x"}, {"id": 5, "content": "b"}, {"id": 9, "content": "y"}])",
       {"x", "b", "y"},
       {2, 5, 3},
       "xyba",
       {2, 3, 5, 0}},
      {"a new id may meet a vocabulary id beyond the vocabulary's size; both contents keep it",
       R"({"a": 0, "b": 3})",
       R"([{"content": "x"}, {"content": "b", "special": true}, {"content": "y"}, {"content": "z"}])",
       {"x", "b", "y", "z"},
       {2, 3, 3, 4},
       "xbyza",
       {2, 3, 3, 4, 0}},
      {"empty vocabulary; empty contents are skipped",
       R"({})",
       R"([{"id": 5, "content": "x"}, {"id": 6, "content": ""}, {"id": 6, "content": "y"}])",
       {"x", "y"},
       {0, 1},
       "yx",
       {1, 0}},
      {"the last registration's single_word holds",
       R"({"a": 0, "x": 1})",
       R"([{"content": "xy"}, {"content": "xy", "single_word": true}])",
       {"xy"},
       {2},
       "axya xy",
       {0, 1, 0, 2}},
      {"... in either order",
       R"({"a": 0, "x": 1})",
       R"([{"content": "xy", "single_word": true}, {"content": "xy"}])",
       {"xy"},
       {2},
       "axya xy",
       {0, 2, 0, 2}},
      {"... also when it repeats an earlier one",
       R"({"a": 0, "x": 1})",
       R"([{"content": "xy", "single_word": true}, {"content": "xy"}, {"content": "xy", "single_word": true}])",
       {"xy"},
       {2},
       "axya xy",
       {0, 1, 0, 2}},
      {"the last registration's normalized flag holds",
       R"({"a": 0, "x": 1})",
       R"([{"content": "xy", "normalized": true}, {"content": "xy", "normalized": false}])",
       {"xy"},
       {2},
       "aXYa axya",
       {0, 1, 0, 0, 2, 0},
       true},
      {"... in either order",
       R"({"a": 0, "x": 1})",
       R"([{"content": "xy", "normalized": false}, {"content": "xy", "normalized": true}])",
       {"xy"},
       {2},
       "aXYa axya",
       {0, 2, 0, 0, 2, 0},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tokenizer tok = bpe_with(c.vocab, c.added, c.lowercase);
    Ids ids;
    // A content with no id becomes UINT32_MAX, so it shows up as a mismatch in the comparison.
    for (const std::string& content : c.contents) ids.push_back(tok.token_to_id(content).value_or(UINT32_MAX));
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(tok.encode(c.text).ids, c.encoded);
  }
}

TEST(AddedTokens, MembersAreReadAsWritten) {
  // Escaped member names and values; repeated members are refused (loading_test).
  Tokenizer tok = Tokenizer::from_json(R"({"added_tokens": [
      {"con\u0074ent": "x\u00e9", "id": 0, "special": false, "single_word": false, "lstrip": false, "rstrip": false,
       "normalized": true},
      {"content": "s", "speci\u0061l": true, "id": 0, "single_word": false, "lstrip": false, "rstrip": false,
       "normalized": false}], "model": {"type": "BPE", "vocab": {"a": 0}, "merges": []}})");
  EXPECT_EQ(tok.token_to_id("x\u00e9"), 1u);
  // Skipping special tokens drops id 2, which shows the escaped member name was read as the
  // special flag.
  EXPECT_EQ(tok.decode({1, 2}, true), "x\u00e9");  // "s" is special
}

// The vocabulary holds two entries, so the i-th added token gets id 2 + i.
TEST(AddedTokens, ManyTokensKeepTheirIdsAndMatch) {
  constexpr std::uint32_t kCount = 20000;
  std::string added = "[";
  for (std::uint32_t i = 0; i < kCount; ++i) {
    if (i > 0) added += ',';
    added += R"({"content": "<t)" + std::to_string(i) + R"(>", "special": )" + (i % 2 ? "true" : "false") + "}";
  }
  Tokenizer tok = bpe_with(R"({"a": 0, "<": 1})", added + "]");
  // A step of 997 samples about twenty tokens spread over the whole range.
  for (std::uint32_t i = 0; i < kCount; i += 997) {
    std::string content = "<t" + std::to_string(i) + ">";
    EXPECT_EQ(tok.token_to_id(content), 2 + i);
    EXPECT_EQ(tok.id_to_token(2 + i), content);
    // "<t1>" is a prefix of "<t10>": the longest token wins.
    EXPECT_EQ(tok.encode("a" + content + "<a").ids, (Ids{0, 2 + i, 1, 0}));
  }
  // Ids 2, 3 and 4 are tokens 0, 1 and 2; token 1 is special and is skipped.
  EXPECT_EQ(tok.decode({2, 3, 4}, true), "<t0> <t2>");  // odd ones are special
}

// The 4 MiB token is all 'a' except a final 'b'.
TEST(AddedTokens, LongTokenLoadsAndMatches) {
  std::string long_token(4 << 20, 'a');
  long_token.back() = 'b';
  Tokenizer tok = bpe_with(R"({"a": 0, "b": 1})", R"([{"content": ")" + long_token + R"("}])");
  // No match can start at byte 0, because there the token's 'b' would meet an 'a'; it matches from
  // byte 1, leaving 'a' before it and 'b' after it.
  EXPECT_EQ(tok.encode("a" + long_token + "b").ids, (Ids{0, 2, 1}));
  EXPECT_EQ(tok.encode(long_token.substr(0, 100)).ids, Ids(100, 0));  // a prefix alone does not match
}

// "ab" is given twice: the cases expect value 0, so the first one wins. The empty key never
// matches.
TEST(TokenMatcher, FindsTheLongestKeyAtAPosition) {
  tok::TokenMatcher m({{"ab", 0}, {"abcd", 1}, {"abd", 2}, {"b", 3}, {"", 4}, {"ab", 5}, {"\xff\x01", 6}, {"abce", 7}});
  struct Case {
    std::string text;
    std::size_t pos;
    std::optional<std::pair<std::size_t, std::uint32_t>> match;  // length, value
  } cases[] = {
      {"abcd", 0, {{4, 1}}},     {"abc", 0, {{2, 0}}},    {"abce!", 0, {{4, 7}}},   {"abdd", 0, {{3, 2}}},
      {"abcd", 1, {{1, 3}}},     {"a", 0, std::nullopt},  {"xab", 0, std::nullopt}, {"xab", 1, {{2, 0}}},
      {"\xff\x01", 0, {{2, 6}}}, {"ab", 2, std::nullopt},
  };
  EXPECT_FALSE(m.empty());
  EXPECT_TRUE(m.starts("xxx").empty());
  // starts reports matches at several positions, so each case picks the one at its own position;
  // "abcd" also matches "b" at 1.
  for (const Case& c : cases) {
    auto found = m.starts(c.text);
    auto got = std::find_if(found.begin(), found.end(), [&](const auto& f) { return f.start == c.pos; });
    SCOPED_TRACE(c.text + " @" + std::to_string(c.pos));
    ASSERT_EQ(got != found.end(), c.match.has_value());
    if (got != found.end()) {
      EXPECT_EQ(std::make_pair(std::size_t{got->length}, got->value), *c.match);
    }
  }
  // A matcher whose only key is empty counts as empty.
  EXPECT_TRUE(tok::TokenMatcher({{"", 0}}).empty());
}

}  // namespace
}  // namespace talvorine
