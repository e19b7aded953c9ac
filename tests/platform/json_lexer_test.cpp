/*
 * Tests the JSON lexer's string and number scanners. Each scanner takes the read pointer by
 * reference, moves it forward and returns a LexError, and the tables give the byte offset where
 * that pointer must stop. The offset is checked even on error, where it marks the fault. Decoded
 * string values are checked only on success.
 */
#include "platform/json_lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace talvorine::json {
namespace {

// One row per string input, and stop is a byte offset from the start of input.
struct StringCase {
  std::string_view input;  // from the opening quote
  LexError error;
  std::size_t stop;        // where p is left: past the string, or at the fault
  std::string_view value;  // on success
};

// "plain ₹ text" stops at 16: two quotes plus 14 bytes, where ₹ takes three. An escaped surrogate
// pair decodes to one four-byte character. A tab stops at 2, on itself. A high surrogate followed
// by a non-low escape stops at 13, past both escapes, but a low surrogate first stops at 7, past
// the first escape.
TEST(JsonLexerTest, Strings) {
  const StringCase cases[] = {
      {R"("" rest)", LexError::None, 2, ""},
      {R"("plain ₹ text",)", LexError::None, 16, "plain ₹ text"},
      {R"("a\"b\\c\/d\b\f\n\r\t")", LexError::None, 22, "a\"b\\c/d\b\f\n\r\t"},
      {R"("\u20B9\u00e9")", LexError::None, 14, "₹é"},
      {R"("\ud83d\ude00")", LexError::None, 14, "\U0001F600"},
      {R"("abc)", LexError::UnterminatedString, 4, ""},
      {R"("abc\)", LexError::UnterminatedString, 5, ""},
      {"\"a\tb\"", LexError::ControlCharacter, 2, ""},
      {"\"a\xC3(\"", LexError::InvalidUtf8, 2, ""},
      {"\"\xED\xA0\x80\"", LexError::InvalidUtf8, 1, ""},  // an encoded surrogate
      {R"("\x")", LexError::InvalidEscape, 3, ""},
      {R"("\u12")", LexError::TruncatedUnicodeEscape, 3, ""},
      {R"("\u12g4")", LexError::InvalidUnicodeEscape, 6, ""},
      {R"("\ud800")", LexError::LoneSurrogate, 7, ""},
      {R"("\ud800\u0041")", LexError::LoneSurrogate, 13, ""},
      {R"("\udc00\ud800")", LexError::LoneSurrogate, 7, ""},
  };
  for (const auto& c : cases) {
    const char* p = c.input.data();
    // Scratch starts non-empty, so a decoded value that kept stale content would fail the value
    // check.
    std::string scratch = "stale";
    std::string_view value;
    EXPECT_EQ(lex_string(p, c.input.data() + c.input.size(), scratch, value), c.error) << c.input;
    EXPECT_EQ(static_cast<std::size_t>(p - c.input.data()), c.stop) << c.input;
    if (c.error == LexError::None) {
      EXPECT_EQ(value, c.value) << c.input;
    }
  }
}

// With no escapes, the value points into the input one byte past the opening quote instead of into
// scratch.
TEST(JsonLexerTest, AStringWithoutEscapesIsAViewOfTheInput) {
  const std::string_view input = R"("no escapes")";
  const char* p = input.data();
  std::string scratch;
  std::string_view value;
  ASSERT_EQ(lex_string(p, input.data() + input.size(), scratch, value), LexError::None);
  EXPECT_EQ(value.data(), input.data() + 1);
}

// Only syntax is checked here, not range, so 2^64 still lexes. integral is true only without a
// fraction or exponent. "+1" and ".5" fail at offset 0, while "1." and "1e" fail at the end, where
// a digit was required.
TEST(JsonLexerTest, Numbers) {
  struct Case {
    std::string_view input;
    LexError error;
    std::size_t stop;
    bool integral;
  };
  const Case cases[] = {
      {"0", LexError::None, 1, true},
      {"-12,", LexError::None, 3, true},
      {"18446744073709551616]", LexError::None, 20, true},
      {"1.5e-3}", LexError::None, 6, false},
      {"2E+8", LexError::None, 4, false},
      {"01", LexError::None, 1, true},  // the reader then finds the stray digit
      {"-", LexError::InvalidNumber, 1, false},
      {"+1", LexError::InvalidNumber, 0, false},
      {".5", LexError::InvalidNumber, 0, false},
      {"1.", LexError::InvalidNumber, 2, false},
      {"1.e5", LexError::InvalidNumber, 2, false},
      {"1e", LexError::InvalidNumber, 2, false},
      {"1e+x", LexError::InvalidNumber, 3, false},
  };
  for (const auto& c : cases) {
    const char* p = c.input.data();
    bool integral = false;
    EXPECT_EQ(lex_number(p, c.input.data() + c.input.size(), integral), c.error) << c.input;
    EXPECT_EQ(static_cast<std::size_t>(p - c.input.data()), c.stop) << c.input;
    if (c.error == LexError::None) {
      EXPECT_EQ(integral, c.integral) << c.input;
    }
  }
}

}  // namespace
}  // namespace talvorine::json
