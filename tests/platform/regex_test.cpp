#include "platform/regex.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/error.h"

namespace talvorine {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;

// The texts of all successive matches.
std::vector<std::string> matches(const Regex& re, std::string_view text) {
  std::vector<std::string> out;
  for (const auto& caps : re.find_all(text)) out.emplace_back(*caps.group(text, 0));
  return out;
}

struct MatchCase {
  std::string_view pattern;
  std::string_view text;
  std::vector<std::string> expected;  // every match, in order
};

void check(RegexSyntax syntax, const std::vector<MatchCase>& cases) {
  for (const auto& c : cases) {
    Regex re = Regex::compile(c.pattern, syntax);
    EXPECT_THAT(matches(re, c.text), ElementsAreArray(c.expected))
        << c.pattern << " on " << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(re.is_match(c.text), !c.expected.empty()) << c.pattern;
  }
}

TEST(RegexTest, PerlSyntaxUnicodeClasses) {
  check(RegexSyntax::Perl, {
                               // \s is White_Space: NBSP, em space, ideographic space, NEL; not the zero-width space.
                               {"\\s+", "a\u00A0\u2003\u3000\u0085b\u200Bc", {"\u00A0\u2003\u3000\u0085"}},
                               {"\\S+", "a\u00A0b", {"a", "b"}},
                               // \d is any Nd digit: ASCII, Devanagari, Arabic-Indic.
                               {"\\d+", "x12४५٣y", {"12४५٣"}},
                               {"\\d", "½²", {}},
                               // \w is Unicode: letters, marks, digits, connector punctuation.
                               {"\\w+", "héllo_४ wörld-ab", {"héllo_४", "wörld", "ab"}},
                               // \b sees non-ASCII letters as word characters.
                               {"\\bab\\b", "éab ab", {"ab"}},
                               // The negated classes of the commentary patterns.
                               {"[^\\.\\n]+", "a.b\nc\r", {"a", "b", "c\r"}},
                               {"[^\\r\\n]+", "a\r\nb", {"a", "b"}},
                           });
}

TEST(RegexTest, PerlSyntaxCaseInsensitivity) {
  check(RegexSyntax::Perl, {
                               {"(?i)crore", "CRORE Crore crore", {"CRORE", "Crore", "crore"}},
                               {"(?i)é", "É é", {"É", "é"}},
                               {"(?i)σ", "Σσς", {"Σ", "σ", "ς"}},
                               {"(?i)k", "K\u212A", {"K", "\u212A"}},
                               {"(?i)[A-Z]+", "abcÉ", {"abc"}},
                               {"(?i:b)a", "Ba BA", {"Ba"}},
                               // Single-character folding only: no ß <-> ss, no ﬁ <-> fi.
                               {"(?i)ss", "ß", {}},
                               {"(?i)ß", "ss SS ß", {"ß"}},
                               // Oniguruma relates capital ẞ to ß only through "ss", so they stay apart here.
                               {"(?i)ß", "ẞ", {}},
                               {"(?i)fi", "\uFB01", {}},
                               // Without the flag, case matters.
                               {"crore", "CRORE", {}},
                           });
}

TEST(RegexTest, PerlSyntaxMatchingRules) {
  check(RegexSyntax::Perl, {
                               // Alternation is leftmost-first, not longest.
                               {"(?:a|ab)", "ab", {"a"}},
                               {"(?:ab|a)", "ab", {"ab"}},
                               {"a{1,3}", "aaaaa", {"aaa", "aa"}},
                               {"a{1,3}?", "aa", {"a", "a"}},
                               // . stops at \n only; (?s) lets it match \n.
                               {".", "\n\r", {"\r"}},
                               {"(?s).", "\n", {"\n"}},
                               // ^ is the start of the text; (?m) makes it a line anchor.
                               {"^a", "b\na", {}},
                               {"(?m)^a", "b\na", {"a"}},
                               // $ also matches before a final line feed, as in Perl.
                               {"a$", "a\nb\na\n", {"a"}},
                               {"a\\z", "a\n", {}},
                               // Empty matches advance by whole characters and never repeat a match end.
                               {"a*", "baab", {"", "aa", ""}},
                               {"", "hé", {"", "", ""}},
                           });
}

TEST(RegexTest, OnigurumaSyntax) {
  const std::string_view gpt2 =
      "(?i:'s|'t|'re|'ve|'m|'ll|'d)|[^\\r\\n\\p{L}\\p{N}]?\\p{L}+|\\p{N}| "
      "?[^\\s\\p{L}\\p{N}]+[\\r\\n]*|\\s*[\\r\\n]+|\\s+(?!\\S)|\\s+";
  check(RegexSyntax::Oniguruma, {
                                    {gpt2,
                                     "Hello world'S  ₹500 crore\n\n  x",
                                     {"Hello", " world", "'S", " ", " ₹", "5", "0", "0", " crore", "\n\n", " ", " x"}},
                                    // Combining marks are not \p{L}: a Devanagari word splits at its signs.
                                    {gpt2, "नमस्ते 123", {"नमस", "्त", "े", " ", "1", "2", "3"}},
                                    {"\\p{L}+|\\p{N}", "αβγ४", {"αβγ", "४"}},
                                    // The tokenizer's own syntax keeps Oniguruma's default multi-character folding.
                                    {"(?i)ss", "ß", {"ß"}},
                                    // ^ and $ are always line anchors here, and (?m) is what lets . match \n.
                                    {"^a", "b\na", {"a"}},
                                    {"(?m)a.b", "a\nb", {"a\nb"}},
                                });
}

TEST(RegexTest, CaptureGroups) {
  Regex re = Regex::builtin("(?i)(?:rs\\.?|inr|(₹))?\\s*(\\d+(?:,\\d+)*)(?:\\.(\\d+))?\\s*(cr)?");
  EXPECT_EQ(re.group_count(), 4u);

  std::string_view text = "worth Rs. 1,200 crore";
  auto caps = re.find(text);
  ASSERT_TRUE(caps.has_value());
  ASSERT_EQ(caps->groups.size(), 5u);
  EXPECT_EQ(caps->group(text, 0), "Rs. 1,200 cr");
  EXPECT_EQ(caps->start(), 6u);
  EXPECT_EQ(caps->end(), 18u);
  EXPECT_EQ(caps->group(text, 1), std::nullopt);  // the ₹ branch did not take part
  EXPECT_EQ(caps->group(text, 2), "1,200");
  EXPECT_EQ(caps->group(text, 3), std::nullopt);
  EXPECT_EQ(caps->group(text, 4), "cr");
  EXPECT_EQ(caps->group(text, 9), std::nullopt);  // beyond the pattern's groups

  std::string_view rupee = "₹12.5";
  caps = re.find(rupee);
  ASSERT_TRUE(caps.has_value());
  EXPECT_EQ(caps->group(rupee, 1), "₹");
  EXPECT_EQ(caps->group(rupee, 3), "5");
  // An empty group that took part is an empty text, not an absent one.
  Regex empty_group = Regex::builtin("a()b");
  std::string_view ab = "ab";
  EXPECT_EQ(empty_group.find(ab)->group(ab, 1), "");
}

TEST(RegexTest, FindFromOffset) {
  Regex re = Regex::builtin("(?<=a)b|\\bc");
  std::string_view text = "abab c";
  EXPECT_EQ(re.find(text, 0)->start(), 1u);
  EXPECT_EQ(re.find(text, 2)->start(), 3u);  // look-behind sees the text before `from`
  EXPECT_EQ(re.find(text, 4)->start(), 5u);
  EXPECT_EQ(re.find(text, 6), std::nullopt);
  EXPECT_EQ(re.find(text, 99), std::nullopt);

  // An offset inside a character moves on to the next character.
  Regex any = Regex::builtin(".");
  std::string_view wide = "éx";
  EXPECT_EQ(any.find(wide, 1)->start(), 2u);
}

TEST(RegexTest, TextThatIsNotUtf8FindsNothing) {
  Regex re = Regex::builtin("a");
  const std::string_view bad[] = {"a\xFF", "\xC3", "a\xED\xA0\x80", "\xC0\xAF a"};
  for (auto text : bad) {
    EXPECT_FALSE(re.is_match(text)) << testing::PrintToString(std::string(text));
    EXPECT_EQ(re.find(text), std::nullopt);
    EXPECT_TRUE(re.find_all(text).empty());
  }
  EXPECT_TRUE(re.is_match("a"));
}

TEST(RegexTest, CompileErrorsCarryOnigurumaMessages) {
  struct Bad {
    std::string_view pattern;
    RegexSyntax syntax;
    std::string_view message;
  };
  const Bad cases[] = {
      {"(", RegexSyntax::Perl, "end pattern with unmatched parenthesis"},
      {"a{2,1}", RegexSyntax::Perl, "upper is smaller than lower in repeat range"},
      {"[z-a]", RegexSyntax::Perl, "empty range in char class"},
      {"\\p{Nope}", RegexSyntax::Perl, "invalid character property name {Nope}"},
      {"(?s).", RegexSyntax::Oniguruma, "undefined group option"},
      {"\xFF", RegexSyntax::Perl, "not valid UTF-8"},
  };
  for (const auto& c : cases) {
    try {
      Regex::compile(c.pattern, c.syntax);
      ADD_FAILURE() << c.pattern << " compiled";
    } catch (const Error& e) {
      EXPECT_THAT(e.message(), HasSubstr(c.message)) << c.pattern;
    }
  }
}

TEST(RegexDeathTest, BuiltinPatternThatDoesNotCompilePanics) {
  EXPECT_DEATH(Regex::builtin("(?:unclosed"),
               "panic: built-in regular expression does not compile: .*unclosed: "
               "end pattern with unmatched parenthesis");
}

TEST(RegexTest, RunawayBacktrackingThrows) {
  Regex re = Regex::builtin("(a+)+$");
  std::string text(40, 'a');
  text += '!';
  EXPECT_THROW(re.is_match(text), Error);
  EXPECT_THROW(re.find(text), Error);
  EXPECT_THROW(re.find_all(text), Error);
}

TEST(RegexTest, MovedRegexKeepsWorking) {
  Regex a = Regex::builtin("x+");
  Regex b = std::move(a);
  EXPECT_THAT(matches(b, "axxbx"), ElementsAre("xx", "x"));
  Regex c = Regex::builtin("y");
  c = std::move(b);
  EXPECT_TRUE(c.is_match("x"));
}

TEST(RegexTest, OneRegexServesManyThreads) {
  const Regex re = Regex::builtin("(?i)(order|contract)\\s+(\\d+)");
  std::string text;
  for (int i = 0; i < 200; ++i) text += "Order " + std::to_string(i) + " and contract 7. ";
  const std::size_t expected = re.find_all(text).size();
  ASSERT_EQ(expected, 400u);

  std::vector<std::size_t> counts(4);
  {
    std::vector<std::jthread> threads;
    for (auto& count : counts) {
      threads.emplace_back([&] {
        for (int round = 0; round < 20; ++round) count = re.find_all(text).size();
      });
    }
  }
  for (auto count : counts) EXPECT_EQ(count, expected);
}

}  // namespace
}  // namespace talvorine
