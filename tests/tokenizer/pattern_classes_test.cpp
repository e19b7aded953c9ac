// Class escapes in definition patterns take the reference's character tables,
// whatever Unicode version the regex engine knows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "golden_lines.h"
#include "platform/error.h"
#include "platform/text.h"
#include "tokenizer/pattern.h"
#include "tokenizer/unicode.h"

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
      {R"(\p{Greek}+)", "aΣσb", {"Σσ"}},
      {R"(\p{Armenian}+)", "aԱբb", {"Աբ"}},  // a name the tables lack
      {R"([[:^alpha:][:digit:]]+)", "a1-b", {"1-"}},
      {R"((?i:'S)|\p{L}+)", "it's", {"it", "'s"}},
      {R"((?i)\p{Lu}+)", "aBCd", {"BC"}},  // no case variants outside brackets
      {R"((?i)[\p{Lu}]+)", "aBCd", {"aBCd"}},
      {R"((?i:\p{Ll})|\p{Lu}+)", "aBc", {"a", "B", "c"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matches(c.expression, c.text), c.want) << c.expression;
  }
}

// The reference's verdict on each one-character expression of
// tests/golden/tokenizer/regex_classes.jsonl (tools/tokenizer/make_class_goldens.mjs),
// which covers every code point: escapes alone and in bracket expressions,
// POSIX brackets, properties and scripts. Checked at both edges of every
// range of the reference's and every 13th code point between (every code
// point with TALVORINE_FULL_CLASS_SWEEP=1).
TEST(PatternClasses, EveryCodePointAsTheReferenceHasIt) {
  const char* full_env = std::getenv("TALVORINE_FULL_CLASS_SWEEP");
  const char32_t stride = full_env != nullptr && std::string(full_env) == "1" ? 1 : 13;
  auto scalar = [](char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); };
  std::size_t expressions = 0;
  for (const nlohmann::json& g : test::golden_lines("regex_classes")) {
    const std::string expression = g["expression"];
    std::vector<bool> want(0x110000, false);
    std::vector<bool> probe(0x110000, false);
    for (char32_t c = 0; c <= 0x10FFFF; c += stride) probe[c] = true;
    for (const auto& r : g["ranges"]) {
      const auto lo = r[0].get<char32_t>(), hi = r[1].get<char32_t>();
      for (char32_t c = lo; c <= hi; ++c) want[c] = true;
      for (char32_t c : {char32_t(lo - 1), lo, hi, char32_t(hi + 1)}) {
        if (c <= 0x10FFFF) probe[c] = true;
      }
    }
    // The probed code points in texts of 4096, with the byte offset of each.
    const Pattern p = Pattern::regex(expression, "test");
    std::vector<char32_t> differing;
    std::vector<char32_t> cps;
    std::vector<std::size_t> starts;
    std::string text;
    auto check = [&] {
      std::vector<bool> got(cps.size(), false);
      for (const Segment& s : p.segments(text)) {
        if (!s.is_match) continue;
        auto k = std::lower_bound(starts.begin(), starts.end(), s.start) - starts.begin();
        for (; k < static_cast<std::ptrdiff_t>(starts.size()) && starts[k] < s.end; ++k) got[k] = true;
      }
      for (std::size_t k = 0; k < cps.size(); ++k) {
        if (got[k] != want[cps[k]]) differing.push_back(cps[k]);
      }
      cps.clear();
      starts.clear();
      text.clear();
    };
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
      if (!probe[c] || !scalar(c)) continue;
      starts.push_back(text.size());
      cps.push_back(c);
      append_utf8(text, c);
      if (cps.size() == 4096) check();
    }
    if (!cps.empty()) check();
    ++expressions;
    std::string sample;
    for (std::size_t k = 0; k < differing.size() && k < 8; ++k) {
      char buf[16];
      std::snprintf(buf, sizeof buf, " U+%04X", static_cast<unsigned>(differing[k]));
      sample += buf;
    }
    EXPECT_TRUE(differing.empty()) << expression << ": " << differing.size() << " code points differ:" << sample;
  }
  EXPECT_GT(expressions, 50u);
}

TEST(PatternClasses, BadPatternsStillFailCleanly) {
  EXPECT_THROW(Pattern::regex(R"([\p{L})", "Split pattern"), Error);
  EXPECT_THROW(Pattern::regex(R"(\p{NoSuchClass})", "Split pattern"), Error);
  EXPECT_THROW(Pattern::regex(R"(\p{L)", "Split pattern"), Error);
  // Each class escape becomes kilobytes of ranges: a bound keeps a hostile
  // pattern from growing without end.
  for (std::string_view one : {R"(\p{L})", "[[:alpha:]]"}) {
    std::string many;
    for (int k = 0; k < 5000; ++k) many += one;
    try {
      Pattern::regex(many, "Split pattern");
      ADD_FAILURE() << "expected an error for " << one;
    } catch (const Error& e) {
      EXPECT_NE(e.message().find("Split pattern"), std::string::npos) << e.message();
    }
  }
}

}  // namespace
}  // namespace talvorine::tok
