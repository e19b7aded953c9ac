// Technical indicators over daily bars: RSI, MACD, Bollinger bands, EMAs,
// candlestick patterns and the 1-10 technical score.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talvorine {

struct Candle {
  std::int64_t timestamp = 0;  // Unix seconds
  double open = 0;
  double high = 0;
  double low = 0;
  double close = 0;
  double volume = 0;
};

enum class CandlePattern : std::uint8_t {
  Doji,
  Hammer,
  InvertedHammer,
  BullishEngulfing,
  BearishEngulfing,
  MorningStar,
  EveningStar,
};
std::string_view variant_name(CandlePattern p);

struct PatternSignal {
  std::string description;
  float confidence = 0;
  CandlePattern pattern = CandlePattern::Doji;
};

struct TechnicalSnapshot {
  std::vector<PatternSignal> patterns;
  double macd = 0;
  double macd_signal = 0;
  double macd_histogram = 0;
  bool bullish_cross = false;
  bool bearish_cross = false;
  double bb_upper = 0;
  double bb_middle = 0;
  double bb_lower = 0;
  double bb_bandwidth_pct = 0;
  bool squeeze = false;
  bool breakout = false;
  double rsi = 0;
  double ema20 = 0;
  double ema50 = 0;
  double ema200 = 0;
  float technical_score = 0;
  bool golden_cross = false;
};

// Exponential moving average seeded with the mean of the first `period`
// values; n - period + 1 values, or none when period is 0 or exceeds n.
std::vector<double> ema(const std::vector<double>& values, std::size_t period);

TechnicalSnapshot compute_technical_snapshot(const std::vector<Candle>& candles);

// The fixed series of 60 rising daily bars used wherever candles are needed.
std::vector<Candle> synthetic_daily_bars();

}  // namespace talvorine
