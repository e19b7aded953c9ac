#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

namespace talvorine {
namespace {

struct CaseCase {
  std::string_view input;
  std::string_view lower;
  std::string_view upper;
};

TEST(TextTest, FullCaseMappingInRootLocale) {
  const CaseCase cases[] = {
      {"", "", ""},
      {"DIXON Tech 42", "dixon tech 42", "DIXON TECH 42"},
      // Dotted capital I lowers to i + combining dot above; plain i uppers to I (not Turkish).
      {"İ", "i\u0307", "İ"},
      {"i", "i", "I"},
      // ß and the fi ligature expand on upper-casing.
      {"straße", "straße", "STRASSE"},
      {"\uFB01le", "\uFB01le", "FILE"},
      // Final sigma: Σ at the end of a word lowers to ς, elsewhere to σ.
      {"ΟΔΟΣ ΣΑΣ", "οδος σας", "ΟΔΟΣ ΣΑΣ"},
      // Kelvin sign lowers to plain k.
      {"\u212A", "k", "\u212A"},
      {"ÀÉÎõü", "àéîõü", "ÀÉÎÕÜ"},
      {"₹ 1,200 करोड़", "₹ 1,200 करोड़", "₹ 1,200 करोड़"},
      {"ǅ", "ǆ", "Ǆ"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_lower(c.input), c.lower) << c.input;
    EXPECT_EQ(to_upper(c.input), c.upper) << c.input;
  }
}

struct TrimCase {
  std::string_view input;
  std::string_view both;
  std::string_view start;
  std::string_view end;
};

TEST(TextTest, TrimsUnicodeWhiteSpace) {
  const TrimCase cases[] = {
      {"", "", "", ""},
      {"   ", "", "", ""},
      {"word", "word", "word", "word"},
      {" \t\n\v\f\rx y\r\n", "x y", "x y\r\n", " \t\n\v\f\rx y"},
      // NEL, NBSP, ogham space, em space, line/paragraph separators, narrow NBSP,
      // medium math space, ideographic space.
      {"\u0085\u00A0\u1680x\u2003\u2028\u2029", "x", "x\u2003\u2028\u2029", "\u0085\u00A0\u1680x"},
      {"\u202F\u205F\u3000a b\u3000", "a b", "a b\u3000", "\u202F\u205F\u3000a b"},
      // Not White_Space: zero-width space, BOM, Mongolian vowel separator.
      {"\u200Bx\uFEFF", "\u200Bx\uFEFF", "\u200Bx\uFEFF", "\u200Bx\uFEFF"},
      {"\u180Ex", "\u180Ex", "\u180Ex", "\u180Ex"},
      // Multi-byte neighbours of the white space are kept whole.
      {" ₹४ ", "₹४", "₹४ ", " ₹४"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim(c.input), c.both) << c.input;
    EXPECT_EQ(trim_start(c.input), c.start) << c.input;
    EXPECT_EQ(trim_end(c.input), c.end) << c.input;
  }
}

TEST(TextTest, TrimReturnsAViewIntoItsInput) {
  std::string text = "\u3000 value \u00A0";
  std::string_view trimmed = trim(text);
  EXPECT_EQ(trimmed, "value");
  EXPECT_EQ(trimmed.data(), text.data() + 4);
}

TEST(TextTest, TrimStopsAtBytesThatAreNotUtf8) {
  // Not valid input, but trimming must neither read out of bounds nor eat the bytes.
  const std::string_view cases[] = {"\x80", " \xE3\x80", "\xA0 ", " \xC2"};
  for (auto input : cases) {
    std::string_view t = trim(input);
    EXPECT_FALSE(t.empty()) << testing::PrintToString(input);
    EXPECT_NE(t.front(), ' ');
    EXPECT_NE(t.back(), ' ');
  }
}

TEST(TextTest, LossyDecodingReplacesEachMaximalInvalidSubpart) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"plain \u20B9 \U0001F600", "plain \u20B9 \U0001F600"},
      {"a\x80"
       "b",
       "a\uFFFDb"},
      // A truncated sequence is one replacement, whatever its length.
      {"\xE2\x82", "\uFFFD"},
      {"\xF0\x9F\x98x", "\uFFFDx"},
      // Bytes that can never start or continue a sequence: one replacement each.
      {"\xC0\xAF", "\uFFFD\uFFFD"},
      {"\xFF\xFE", "\uFFFD\uFFFD"},
      // A surrogate (ED A0 80) and a code point past U+10FFFF (F4 90 80 80).
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
      // An overlong three-byte form of '/'.
      {"\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},
      {"\xE2\x82\xAC\xE2", "\u20AC\uFFFD"},
  };
  for (const auto& [input, want] : cases) {
    EXPECT_EQ(from_utf8_lossy(input), want) << testing::PrintToString(input);
    EXPECT_TRUE(is_valid_utf8(from_utf8_lossy(input)));
  }
}

}  // namespace
}  // namespace talvorine
