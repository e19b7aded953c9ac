// The report lines that depend on the figures: what the built-in samples
// (and so the end-to-end goldens) never show.
#include <gtest/gtest.h>

#include "app/reports/scuttlebutt_report.h"
#include "app/reports/technicals_report.h"

namespace talvorine {
namespace {

// The bands meet at 70 and 30, and each edge belongs to the middle label, so only an RSI above 70
// is Overbought and only one below 30 is Oversold. The label closes the third line.
TEST(TechnicalsReport, MomentumLabelFollowsTheRsi) {
  struct Case {
    double rsi;
    const char* label;
  } cases[] = {
      {70.01, "Overbought"}, {70.0, "Bullish Trend"}, {30.0, "Bullish Trend"}, {29.99, "Oversold"}, {0.0, "Oversold"},
  };
  for (const Case& c : cases) {
    TechnicalSnapshot s;
    s.rsi = c.rsi;
    const std::vector<std::string> lines = technicals_report_lines("X", s);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(lines[2].ends_with(std::string("(Momentum: ") + c.label + ")")) << c.rsi << ": " << lines[2];
  }
}

TEST(TechnicalsReport, OneLinePerPatternBeforeTheScore) {
  TechnicalSnapshot s;
  // Each pattern line shows the kind, then its confidence as a whole percent (0.855 shows as 86%),
  // then the description.
  s.patterns = {{"Indecision", 0.6f, CandlePattern::Doji}, {"Reversal", 0.855f, CandlePattern::BullishEngulfing}};
  s.technical_score = 7.25f;
  const std::vector<std::string> lines = technicals_report_lines("X", s);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[6], " - Detected Candlestick Patterns (2):");
  EXPECT_EQ(lines[7], "   * Doji (Confidence: 60%): Indecision");
  EXPECT_EQ(lines[8], "   * BullishEngulfing (Confidence: 86%): Reversal");
  // The score prints with one decimal, so 7.25 appears as 7.2.
  EXPECT_EQ(lines[9], " - Total Technical Score: 7.2/10.0");
}

// Takeaways fill the last lines under their counted header. Red flags add one final line: a
// bracketed list with each flag in quotes and its inner quotes escaped.
TEST(ScuttlebuttReport, RedFlagLineOnlyWithRedFlags) {
  ScuttlebuttReport r;
  r.takeaways = {"a", "b"};
  std::vector<std::string> lines = scuttlebutt_report_lines(r);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[4], " - Key Scuttlebutt Takeaways (2):");
  EXPECT_EQ(lines.back(), "   * b");

  r.red_flags = {"thin board", "pledge \"high\""};
  lines = scuttlebutt_report_lines(r);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines.back(), R"( - Critical Red Flags: ["thin board", "pledge \"high\""])");
}

}  // namespace
}  // namespace talvorine
