/*
 * Checks the parts of compute_technical_snapshot: the EMA, RSI, MACD, Bollinger bands and
 * candle-pattern detection. It also checks the fallback value each part reports when there are too
 * few candles. rising() cuts the shared synthetic series to a chosen length, and flat() builds
 * identical zero-range candles, so length and shape can be varied separately. Some tests tell
 * whether a part was computed by comparing it with its fallback: 50 for RSI, 0 for MACD and 10 for
 * bandwidth.
 */
#include "engine/analysis/technicals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace talvorine {
namespace {

// Returns the first n synthetic bars, or all of them when n is larger than the series.
std::vector<Candle> rising(std::size_t n) {
  std::vector<Candle> bars = synthetic_daily_bars();
  bars.resize(std::min<std::size_t>(n, bars.size()));
  return bars;
}

// All four prices equal price and the first and last fields are zero, so the candles have no range
// and the closes never change.
std::vector<Candle> flat(std::size_t n, double price) {
  return std::vector<Candle>(n, Candle{0, price, price, price, price, 0});
}

// An EMA with period p over n values returns n - p + 1 points, seeded with the mean of the first p
// values. Too few values or a period of 0 give an empty result. For {2, 4, 6, 8} with period 2,
// the seed is 3 and the weight is 2 / (2 + 1), so the next point is 3 + 2/3 × (6 - 3) = 5.
TEST(Ema, SeedsWithTheMeanAndNeedsEnoughValues) {
  std::vector<double> v{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  ASSERT_EQ(ema(v, 12).size(), 1u);
  EXPECT_DOUBLE_EQ(ema(v, 12)[0], 6.5);
  EXPECT_TRUE(ema(v, 13).empty());
  EXPECT_TRUE(ema(v, 0).empty());
  std::vector<double> e = ema({2, 4, 6, 8}, 2);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_DOUBLE_EQ(e[0], 3.0);
  EXPECT_DOUBLE_EQ(e[1], 3.0 + 2.0 / 3.0 * 3.0);
}

// The synthetic closes never fall, so RSI is 100. ema200 is 0, the same value the short series in
// the next test produce, and no golden cross is reported.
TEST(TechnicalSnapshot, SyntheticBars) {
  TechnicalSnapshot s = compute_technical_snapshot(synthetic_daily_bars());
  EXPECT_EQ(s.rsi, 100.0);
  EXPECT_NEAR(s.macd, 59.5, 1e-9);
  EXPECT_NEAR(s.macd_signal, 59.5, 1e-9);
  EXPECT_EQ(s.macd_histogram, 0.0);  // exactly: needs contraction-free arithmetic
  EXPECT_FALSE(s.bullish_cross);
  EXPECT_FALSE(s.bearish_cross);
  EXPECT_EQ(s.bb_middle, 14920.75);
  EXPECT_NEAR(s.bb_bandwidth_pct, 1.314, 0.001);
  EXPECT_TRUE(s.squeeze);
  EXPECT_FALSE(s.breakout);
  EXPECT_EQ(s.ema20, 14920.75);
  EXPECT_EQ(s.ema50, 14793.25);
  EXPECT_EQ(s.ema200, 0.0);
  EXPECT_FALSE(s.golden_cross);
  EXPECT_TRUE(s.patterns.empty());
  EXPECT_EQ(s.technical_score, 4.7f + 0.8f + 1.0f + 0.5f);
}

// Each part turns on at its own minimum length: RSI at 15 bars, the bands at 20 and MACD at 35.
// Below 20 bars, the middle band falls back to a value taken from the series, and the upper band
// is 1.05 times it.
TEST(TechnicalSnapshot, MinimumLengthsOfEachPart) {
  struct Case {
    std::size_t n;
    bool rsi_computed, macd_computed, bands_computed;
  } cases[] = {{14, false, false, false}, {15, true, false, false}, {19, true, false, false},
               {20, true, false, true},   {34, true, false, true},  {35, true, true, true}};
  for (const Case& c : cases) {
    TechnicalSnapshot s = compute_technical_snapshot(rising(c.n));
    EXPECT_EQ(s.rsi != 50.0, c.rsi_computed) << c.n;
    EXPECT_EQ(s.macd != 0.0, c.macd_computed) << c.n;
    EXPECT_EQ(s.bb_bandwidth_pct != 10.0, c.bands_computed) << c.n;
    EXPECT_EQ(s.ema200, 0.0);
  }
  TechnicalSnapshot short19 = compute_technical_snapshot(rising(19));
  EXPECT_EQ(short19.bb_middle, 14500.0 + 8.5 * 18);
  EXPECT_EQ(short19.bb_upper, 1.05 * short19.bb_middle);
}

// With no candles every part reports its fallback: RSI 50, bands of 105, 100 and 95 with a
// bandwidth of 10, and a base score of 6.2.
TEST(TechnicalSnapshot, NoCandles) {
  TechnicalSnapshot s = compute_technical_snapshot({});
  EXPECT_EQ(s.rsi, 50.0);
  EXPECT_EQ(s.macd, 0.0);
  EXPECT_EQ(s.bb_upper, 105.0);
  EXPECT_EQ(s.bb_middle, 100.0);
  EXPECT_EQ(s.bb_lower, 95.0);
  EXPECT_EQ(s.bb_bandwidth_pct, 10.0);
  EXPECT_EQ(s.ema20, 0.0);
  EXPECT_TRUE(s.patterns.empty());
  EXPECT_EQ(s.technical_score, 6.2f);
}

TEST(TechnicalSnapshot, FlatSeriesHasNoLossesAndIsADoji) {
  // All thirty closes are equal, so there are no losses. RSI comes out as 100 rather than the 50
  // fallback.
  TechnicalSnapshot s = compute_technical_snapshot(flat(30, 100));
  EXPECT_EQ(s.rsi, 100.0);
  // A zero-range candle: body / max(0, 0.001) = 0 is a Doji; Hammer needs
  // 0 >= 0, k >= o and 0 <= 0, so it holds as well.
  ASSERT_EQ(s.patterns.size(), 2u);
  EXPECT_EQ(s.patterns[0].pattern, CandlePattern::Doji);
  EXPECT_EQ(s.patterns[1].pattern, CandlePattern::Hammer);
}

TEST(TechnicalSnapshot, CandlePatterns) {
  struct Case {
    const char* name;
    std::vector<Candle> bars;  // oldest first: open, high, low, close
    std::vector<CandlePattern> want;
  };
  auto c = [](double o, double h, double l, double k) { return Candle{0, o, h, l, k, 0}; };
  // Patterns are listed in detection order, with Doji before Hammer. Engulfing needs a strictly
  // larger body. In the hammer case the body is 3, the lower shadow 10 and the upper shadow 0.2.
  // NaN prices fail every comparison, so nothing is detected.
  Case cases[] = {
      {"doji and hammer: open = close = high, long lower shadow",
       {c(100, 100, 90, 100)},
       {CandlePattern::Doji, CandlePattern::Hammer}},
      {"hammer", {c(100, 103.2, 90, 103)}, {CandlePattern::Hammer}},
      {"bullish engulfing", {c(105, 106, 99, 100), c(99, 107, 98, 106)}, {CandlePattern::BullishEngulfing}},
      {"bearish engulfing", {c(100, 106, 99, 105), c(106, 107, 98, 99)}, {CandlePattern::BearishEngulfing}},
      {"equal bodies never engulf", {c(105, 106, 99, 100), c(100, 106, 99, 105)}, {}},
      {"morning star",
       {c(110, 111, 99, 100), c(100, 104, 96, 101), c(101, 109, 100, 108)},
       {CandlePattern::MorningStar}},
      {"not a number fails every test", {c(NAN, NAN, NAN, NAN)}, {}},
  };
  for (const Case& k : cases) {
    TechnicalSnapshot s = compute_technical_snapshot(k.bars);
    std::vector<CandlePattern> got;
    for (const PatternSignal& p : s.patterns) got.push_back(p.pattern);
    EXPECT_EQ(got, k.want) << k.name;
  }
}

TEST(TechnicalSnapshot, HammerAddsItsConfidence) {
  TechnicalSnapshot s = compute_technical_snapshot({Candle{0, 100, 100, 90, 100, 0}});
  // rsi 50 gives 6.2; the Doji adds nothing, the Hammer 0.88.
  EXPECT_EQ(s.technical_score, 6.2f + 0.88f);
}

}  // namespace
}  // namespace talvorine
