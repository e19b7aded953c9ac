// Class escapes in definition patterns take the reference's character tables,
// whatever Unicode version the regex engine knows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "tokenizer/pattern.h"

namespace talvorine::tok {
namespace {

// The matched pieces of `text`, in order.
std::vector<std::string> matches(std::string_view expression, std::string_view text) {
  std::vector<std::string> out;
  for (const Segment& s : Pattern::regex(expression, "test").segments(text)) {
    if (s.is_match) out.emplace_back(text.substr(s.start, s.end - s.start));
  }
  return out;
}

TEST(PatternClasses, EscapesInAndOutOfBracketsUseTheTables) {
  // U+1D2C0 (a Kaktovik numeral) and U+10D40 (a Garay digit) are numbers to
  // the reference; U+1B4E is punctuation; "é" and "Σ" are letters.
  struct Case {
    const char* expression;
    const char* text;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {R"(\p{N}+)", "a\U0001D2C0\U0001D2C1b\U00010D40", {"\U0001D2C0\U0001D2C1", "\U00010D40"}},
      {R"(\p{Number}+)", "x\U0001D2C0", {"\U0001D2C0"}},
      {R"([^\s\p{L}\p{N}]+)", "é \u1B4E!\U0001D2C0Σ", {"\u1B4E!"}},
      {R"(\P{L}+)", "ab\U0001D2C0 c", {"\U0001D2C0 "}},
      {R"(\p{^L}+)", "ab\U0001D2C0 c", {"\U0001D2C0 "}},
      {R"([\P{L}]+)", "ab\U0001D2C0 c", {"\U0001D2C0 "}},
      {R"(\p{P})", "a\u1B4Eb", {"\u1B4E"}},
      {R"(\p{lu}\p{Ll})", "aÉéb", {"Éé"}},
      {R"(\S+)", " a\u3000b ", {"a", "b"}},
      {R"(\d+)", "x٣4\U0001D2C0", {"٣4"}},
      {R"([[:digit:]\p{L}]+)", "1a-", {"1a"}},
      {R"([]\p{N}]+)", "]1a", {"]1"}},
      {R"(\\p{L})", "a\\p{L}", {"\\p{L}"}},  // an escaped backslash
      {R"(\p{Greek}+)", "aΣσb", {"Σσ"}},     // a name the tables lack
      {R"((?i:'S)|\p{L}+)", "it's", {"it", "'s"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matches(c.expression, c.text), c.want) << c.expression;
  }
}

TEST(PatternClasses, BadPatternsStillFailCleanly) {
  EXPECT_THROW(Pattern::regex(R"([\p{L})", "Split pattern"), Error);
  EXPECT_THROW(Pattern::regex(R"(\p{NoSuchClass})", "Split pattern"), Error);
  EXPECT_THROW(Pattern::regex(R"(\p{L)", "Split pattern"), Error);
  // Each class escape becomes kilobytes of ranges: a bound keeps a hostile
  // pattern from growing without end.
  std::string many;
  for (int k = 0; k < 5000; ++k) many += R"(\p{L})";
  try {
    Pattern::regex(many, "Split pattern");
    ADD_FAILURE() << "expected an error";
  } catch (const Error& e) {
    EXPECT_NE(e.message().find("Split pattern"), std::string::npos) << e.message();
  }
}

}  // namespace
}  // namespace talvorine::tok
