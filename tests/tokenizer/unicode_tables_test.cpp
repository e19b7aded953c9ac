// Normalisation and case mapping follow the reference's tables where ICU's
// are newer: characters the reference does not know pass through unchanged
// and break no composition around them.
#include <gtest/gtest.h>

#include <string>

#include "platform/unicode.h"
#include "tokenizer/unicode.h"

namespace talvorine::tok {
namespace {

TEST(UnicodeTables, NormalisationKeepsWhatTheReferenceLeavesAlone) {
  struct Case {
    NormForm form;
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      // U+32FF and U+1FBF0 have compatibility forms only in later Unicode versions.
      {NormForm::NFKC, "\u32FF\U0001FBF0\u2460e\u0301", "\u32FF\U0001FBF01\u00E9"},
      {NormForm::NFKD, "\U0001FBF0\u00E9", "\U0001FBF0e\u0301"},
      {NormForm::NFC, "e\u0301\u32FFe\u0301", "\u00E9\u32FF\u00E9"},
      // U+07FD is a starter to the reference, so nothing is reordered around it.
      {NormForm::NFD, "a\u0301\u07FD", "a\u0301\u07FD"},
      {NormForm::NFC, "plain ascii", "plain ascii"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalize_form(c.text, c.form), c.want) << c.text;
  }
}

TEST(UnicodeTables, LowercaseUsesTheReferenceCaseTable) {
  // U+A7CB (Unicode 16) lowers to U+0264; "İ" gives "i" and a combining dot.
  EXPECT_EQ(lowercase("\uA7CB\u0130\u03A3A"), "\u0264i\u0307\u03C3a");
}

// The pre-tokenizer's word characters are wider than the scanners' word
// letters by connector punctuation and Join_Control.
TEST(UnicodeTables, WordClassesDifferInConnectorsAndJoiners) {
  for (char32_t c : {U'a', U'_', U'\u00E9', U'\u0915', U'\u094D', U'\u0663'}) {
    EXPECT_TRUE(is_regex_word_char(c)) << std::hex << static_cast<unsigned>(c);
    EXPECT_TRUE(unicode::is_alnum_mark_or_underscore(c)) << std::hex << static_cast<unsigned>(c);
  }
  for (char32_t c : {U'\u203F', U'\uFF3F', U'\u200C', U'\u200D'}) {
    EXPECT_TRUE(is_regex_word_char(c)) << std::hex << static_cast<unsigned>(c);
    EXPECT_FALSE(unicode::is_alnum_mark_or_underscore(c)) << std::hex << static_cast<unsigned>(c);
  }
  for (char32_t c : {U' ', U'-', U'\u00A0', U'\u3000'})
    EXPECT_FALSE(is_regex_word_char(c)) << std::hex << static_cast<unsigned>(c);
}

}  // namespace
}  // namespace talvorine::tok
