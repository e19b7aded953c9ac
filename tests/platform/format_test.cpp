/*
 * Tests the text formatting helpers: fixed-decimal rounding, shortest and debug float text,
 * quoting and list forms, excerpts of long content, durations, and the fmt template. Each test is
 * a table of inputs and exact expected strings. A death test then checks that fmt ends the process
 * when a template and its arguments do not fit.
 */
#include "platform/format.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace talvorine {
namespace {

// The template test expects Verdict::NeutralWatch to print as the name this overload returns.
enum class Verdict { NeutralWatch };
std::string_view variant_name(Verdict) { return "NeutralWatch"; }

// Ties round to even on the stored binary value. 14920.75 is exact and its 7 is odd, so it becomes
// 14920.8, while 14793.25 becomes 14793.2. With plus set, non-negatives including 0.0 get a '+',
// and -0.0 keeps its minus sign.
TEST(Format, FixedDecimalsRoundHalfEvenOnTheExactValue) {
  struct Case {
    double value;
    int decimals;
    bool plus;
    const char* want;
  } cases[] = {
      {14920.75, 1, false, "14920.8"},
      {14793.25, 1, false, "14793.2"},
      {0.125, 2, false, "0.12"},
      {2.5, 0, false, "2"},
      {3.5, 0, false, "4"},
      {59.5, 2, false, "59.50"},
      {1.5, 1, true, "+1.5"},
      {-1.5, 1, true, "-1.5"},
      {0.0, 1, true, "+0.0"},
      {std::nan(""), 2, false, "NaN"},
      {std::numeric_limits<double>::infinity(), 1, false, "inf"},
      {-std::numeric_limits<double>::infinity(), 1, true, "-inf"},
      {std::numeric_limits<double>::infinity(), 1, true, "+inf"},
      {1e22, 0, false, "10000000000000000000000"},
      {0.5, 0, false, "0"},
      {-0.0, 1, false, "-0.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixed(c.value, c.decimals, c.plus), c.want) << c.value;
  }
}

TEST(Format, ShortestAndDebugFloats) {
  EXPECT_EQ(shortest(7.0f), "7");
  EXPECT_EQ(shortest(std::nextafter(7.03f, 8.0f)), "7.0300007");
  EXPECT_EQ(shortest(7.03f), "7.03");
  EXPECT_EQ(shortest(0.1), "0.1");
  EXPECT_EQ(shortest(1e21), "1000000000000000000000");
  EXPECT_EQ(debug_float(14850.0), "14850.0");
  EXPECT_EQ(debug_float(7.5f), "7.5");
  EXPECT_EQ(debug_float(std::nan("")), "NaN");
  EXPECT_EQ(debug_float(-std::numeric_limits<float>::infinity()), "-inf");
}

TEST(Format, QuotedAndListForms) {
  EXPECT_EQ(quoted(R"(C:\AI_Models\bge "x")"), R"("C:\\AI_Models\\bge \"x\"")");
  EXPECT_EQ(quoted("a\nb\tc\x01"), "\"a\\nb\\tc\\u{1}\"");
  EXPECT_EQ(quoted("₹ ok"), "\"₹ ok\"");
  EXPECT_EQ(quoted("a\u0085b\u009fc\u00a0d"), "\"a\\u{85}b\\u{9f}c\u00a0d\"");
  EXPECT_EQ(list_form({}), "[]");
  EXPECT_EQ(list_form({"Order book", "say \"hi\""}), R"(["Order book", "say \"hi\""])");
}

// Long file content is quoted as its first 64 characters, cut between
// characters, and its length; 64 characters or fewer as quoted() does.
TEST(Format, QuotedExcerpt) {
  // Each € is three bytes in UTF-8, so euro64 is 64 characters in 192 bytes and still counts as
  // short.
  const std::string a64(64, 'a'), euro64 = [] {
    std::string s;
    for (int i = 0; i < 64; ++i) s += "\u20ac";
    return s;
  }();
  struct Case {
    std::string text;
    std::string want;
  } cases[] = {
      {"", "\"\""},
      {"say \"hi\"\n", "\"say \\\"hi\\\"\\n\""},
      {a64, talvorine::quoted(a64)},
      {euro64, talvorine::quoted(euro64)},                                 // 64 characters in 192 bytes
      {a64 + "b", talvorine::quoted(a64) + "... (65 bytes)"},              // one character too many
      {euro64 + "\u20ac", talvorine::quoted(euro64) + "... (195 bytes)"},  // cut before a 3-byte character
      {a64.substr(1) + "\u20ac\u20ac",
       talvorine::quoted(a64.substr(1) + "\u20ac") + "... (69 bytes)"},  // cut after one
      {std::string(63, '"') + "\n\n", talvorine::quoted(std::string(63, '"') + "\n") + "... (65 bytes)"},
      {std::string(16 << 20, 'x'), talvorine::quoted(std::string(64, 'x')) + "... (16777216 bytes)"},
  };
  // The cut counts characters, but the length counts bytes: 63 a's and two € are 65 characters in
  // 69 bytes, so the excerpt keeps one €.
  for (const Case& c : cases) EXPECT_EQ(quoted_excerpt(c.text), c.want);
}

// The unit is chosen by size and trailing zeros are dropped, so 2,500µs becomes 2.5ms and 1,000ns
// becomes 1µs. All nine digits stay when needed, as in 1.000000001s, and 90s stays in seconds.
TEST(Format, DurationForm) {
  using namespace std::chrono;
  struct Case {
    nanoseconds d;
    const char* want;
  } cases[] = {
      {nanoseconds(850), "850ns"},
      {nanoseconds(0), "0ns"},
      {microseconds(2500), "2.5ms"},
      {milliseconds(1005), "1.005s"},
      {nanoseconds(12'345), "12.345\u00b5s"},
      {nanoseconds(1'000), "1\u00b5s"},
      {nanoseconds(1'000'000'001), "1.000000001s"},
      {seconds(90), "90s"},
  };
  for (const Case& c : cases) EXPECT_EQ(duration_form(c.d), c.want);
}

// {} is the plain form, {:.N} fixed decimals, {:+.N} adds the sign, {:?} the debug form, and {{ }}
// a literal brace. 2.25 at one decimal ties to even, giving +2.2.
TEST(Format, TemplatePlaceholders) {
  std::vector<std::string> empty;
  EXPECT_EQ(fmt("{} | {:.2} | {:+.1} | {:.0}% | {}", "x", 59.5, 2.25, 88.0f, true), "x | 59.50 | +2.2 | 88% | true");
  EXPECT_EQ(fmt("{:?} {:?} {}", std::string("a\"b"), 14850.0, empty), "\"a\\\"b\" 14850.0 []");
  EXPECT_EQ(fmt("{} {} {}", -3, std::size_t{42}, Verdict::NeutralWatch), "-3 42 NeutralWatch");
  EXPECT_EQ(fmt("{{}} {}", 1.5f), "{} 1.5");
  EXPECT_EQ(fmt("no placeholders"), "no placeholders");
}

// Substring matchers, not regular expressions: gtest's POSIX regex matcher
// deadlocks under AddressSanitizer's regexec interceptor.
TEST(FormatDeathTest, MismatchedTemplatePanics) {
  using ::testing::HasSubstr;
  // The count is checked both ways, precision needs a number, and an unknown spec such as :x is
  // refused.
  EXPECT_DEATH(fmt("{} {}", 1), HasSubstr("more placeholders than arguments"));
  EXPECT_DEATH(fmt("{}", 1, 2), HasSubstr("more arguments than placeholders"));
  EXPECT_DEATH(fmt("{:.2}", "text"), HasSubstr("needs a number"));
  EXPECT_DEATH(fmt("{:x}", 1), HasSubstr("unsupported placeholder"));
}

}  // namespace
}  // namespace talvorine
