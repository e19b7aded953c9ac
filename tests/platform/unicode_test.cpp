/*
 * Checks the unicode helpers against ICU and against chosen code points. is_white_space must match
 * ICU's White_Space on every code point, and the alnum and digit cases pin down which
 * General_Category classes count.
 */
#include "platform/unicode.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

namespace talvorine::unicode {
namespace {

TEST(UnicodeTest, WhiteSpaceIsTheUnicodeProperty) {
  // The loop covers all 0x110000 code points, surrogates included; ASSERT stops at the first
  // mismatch and prints it in hex.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    ASSERT_EQ(is_white_space(c), u_isUWhiteSpace(static_cast<UChar32>(c)) != 0) << std::hex << static_cast<unsigned>(c);
  }
}

TEST(UnicodeTest, AlnumMarkOrUnderscore) {
  struct Case {
    char32_t c;
    bool expected;
  };
  // Marks and decimal digits of any script count, but other numbers (No), connector punctuation
  // other than '_', and Join_Control do not.
  const Case cases[] = {
      {U'a', true},       {U'Z', true},  {U'7', true},      {U'_', true},
      {U'é', true},       {U'क', true},  {U'\u094D', true},                 // Devanagari virama, a mark
      {U'٣', true},                                                         // Arabic-Indic digit three
      {U'-', false},      {U' ', false}, {U'₹', false},     {U'²', false},  // superscript two: No, not Nd
      {U'\u203F', false},                                                   // undertie: connector punctuation
      {U'\u200D', false},                                                   // zero width joiner: Join_Control
  };
  for (const auto& [c, expected] : cases)
    EXPECT_EQ(is_alnum_mark_or_underscore(c), expected) << std::hex << static_cast<unsigned>(c);
}

TEST(UnicodeTest, DecimalDigitsOfEveryScript) {
  EXPECT_TRUE(is_decimal_digit(U'0'));
  EXPECT_TRUE(is_decimal_digit(U'९'));
  // Superscript two and Roman numeral four are numbers but not Nd, so neither counts as a decimal
  // digit.
  EXPECT_FALSE(is_decimal_digit(U'²'));
  EXPECT_FALSE(is_decimal_digit(U'Ⅳ'));
  EXPECT_FALSE(is_decimal_digit(U'a'));
}

}  // namespace
}  // namespace talvorine::unicode
