/*
 * Computes technical indicators for a series of daily bars, oldest first.
 * compute_technical_snapshot works in a fixed order. It runs one pass for RSI, MACD and the
 * 20/50/200 EMAs, then the Bollinger bands over the last 20 closes, then the golden cross from the
 * finished EMAs, then the candle patterns on the last three bars. Last comes the score, which
 * reads all of these fields, so it must run after them. ema() exposes the same seeding and
 * smoothing as the single-pass chains.
 */
#include "engine/analysis/technicals.h"

#include <cmath>

namespace talvorine {
namespace {

// Seeds e with the mean of the first `period` values, then applies the
// smoothing to each later value, calling sink(e) for every output.
template <class Sink>
void ema_into(const double* values, std::size_t n, std::size_t period, Sink sink) {
  // Sink is never called here, so the output stays empty.
  if (period == 0 || period > n) return;
  double sum = 0;
  for (std::size_t i = 0; i < period; ++i) sum += values[i];
  double e = sum / static_cast<double>(period);
  sink(e);
  // The smoothing weight is 2 / (period + 1); for period 12 that is about 0.154.
  const double k = 2.0 / (static_cast<double>(period) + 1.0);
  for (std::size_t i = period; i < n; ++i) {
    e = e + k * (values[i] - e);
    sink(e);
  }
}

// max(x, 0.001) that yields 0.001 for a value that is not a number.
double nan_floor(double x) { return std::fmax(x, 0.001); }

// One exponential average fed a value at a time, with the same arithmetic as
// ema_into: the seed is the in-order sum of the first `period` values divided
// by the period.
struct EmaChain {
  std::size_t period;
  double k;
  double sum = 0;
  double e = 0;
  std::size_t seen = 0;

  // The weight is fixed from the period at construction. A chain must be fed the closes in order,
  // one call per close.
  explicit EmaChain(std::size_t p) : period(p), k(2.0 / (static_cast<double>(p) + 1.0)) {}
  // Returns whether the average is defined after this value.
  bool feed(double x) {
    if (seen >= period) {
      e = e + k * (x - e);
      return true;
    }
    sum += x;
    // The first period - 1 values only add to the sum and return false. The period-th value turns
    // the sum into the seed mean.
    if (++seen < period) return false;
    e = sum / static_cast<double>(period);
    return true;
  }
  // Returns 0 when fewer than period values have been fed. With 60 bars ema200 therefore stays 0,
  // and so does the golden cross.
  double value_or_zero() const { return seen >= period ? e : 0.0; }
};

// RSI, MACD and the three averages in one pass over the closes, so that the
// independent recurrences overlap instead of running one after another.
void compute_recurrences(const std::vector<Candle>& candles, TechnicalSnapshot& s) {
  const std::size_t n = candles.size();
  EmaChain ema12(12), ema26(26), signal(9), ema20(20), ema50(50), ema200(200);
  double avg_gain = 0, avg_loss = 0;
  double line = 0, p_line = 0, sig = 0, p_signal = 0;
  std::size_t lines = 0, signals = 0;
  double prev = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = candles[i].close;
    if (i > 0) {
      const double d = x - prev;
      const double gain = d > 0 ? d : 0.0;
      const double loss = d > 0 ? 0.0 : std::fabs(d);
      // RSI uses Wilder's scheme. The first 14 price changes, at closes 1 to 14, are summed and
      // averaged once. Each later change is blended in with weight 1/14.
      if (i <= 14) {
        avg_gain += gain;
        avg_loss += loss;
        if (i == 14) {
          avg_gain /= 14.0;
          avg_loss /= 14.0;
        }
      } else {
        avg_gain = (gain + 13.0 * avg_gain) / 14.0;
        avg_loss = (loss + 13.0 * avg_loss) / 14.0;
      }
    }
    prev = x;
    // ema12 is fed on its own line before the && so that it sees every close. Writing
    // ema12.feed(x) && ema26.feed(x) would skip ema26 whenever ema12 is not yet defined.
    const bool fast = ema12.feed(x);
    // The MACD line first exists at the 26th close. The signal needs 9 lines, so it first exists
    // at the 34th close.
    if (ema26.feed(x) && fast) {
      p_line = line;
      line = ema12.e - ema26.e;
      ++lines;
      if (signal.feed(line)) {
        p_signal = sig;
        sig = signal.e;
        ++signals;
      }
    }
    ema20.feed(x);
    ema50.feed(x);
    ema200.feed(x);
  }
  // Fewer than 15 closes means fewer than 14 changes, so RSI is neutral at 50. A series with no
  // losses scores 100. Example: average gain 2 and average loss 1 give 100 - 100/3 = 66.7.
  if (n < 15) {
    s.rsi = 50.0;
  } else {
    s.rsi = avg_loss == 0.0 ? 100.0 : 100.0 - 100.0 / (avg_gain / avg_loss + 1.0);
  }
  // With fewer than 35 closes the MACD fields and both cross flags keep their zero and false
  // defaults.
  if (n >= 35) {
    s.macd = line;
    s.macd_signal = sig;
    s.macd_histogram = s.macd - s.macd_signal;
    if (lines < 2) p_line = 0.0;
    if (signals < 2) p_signal = 0.0;
    // A bullish cross means the MACD was at or below its signal on the previous bar and is above
    // it now. The bearish cross is the mirror case.
    s.bullish_cross = p_line <= p_signal && s.macd_signal < s.macd;
    s.bearish_cross = s.macd < s.macd_signal && p_signal <= p_line;
  }
  s.ema20 = ema20.value_or_zero();
  s.ema50 = ema50.value_or_zero();
  s.ema200 = ema200.value_or_zero();
}

void compute_bollinger(const std::vector<Candle>& candles, TechnicalSnapshot& s) {
  const std::size_t n = candles.size();
  auto c = [&](std::size_t i) { return candles[i].close; };
  // With fewer than 20 closes the band is plus or minus 5 percent of the last close, or of 100
  // when there are no bars. Squeeze and breakout stay false.
  if (n < 20) {
    s.bb_middle = n == 0 ? 100.0 : c(n - 1);
    s.bb_upper = 1.05 * s.bb_middle;
    s.bb_lower = 0.95 * s.bb_middle;
    s.bb_bandwidth_pct = 10.0;
    return;
  }
  double sum = 0;
  for (std::size_t i = n - 20; i < n; ++i) sum += c(i);
  const double middle = sum / 20.0;
  double sq = 0;
  for (std::size_t i = n - 20; i < n; ++i) sq += (c(i) - middle) * (c(i) - middle);
  // This is the population deviation, dividing by 20 rather than 19. For the synthetic bars it
  // gives a middle of 14920.75 and a deviation of about 49.0. Bandwidth is then about 1.31
  // percent, so squeeze is set, and the last close of 15001.5 is inside the band.
  const double sd = std::sqrt(sq / 20.0);
  s.bb_middle = middle;
  s.bb_upper = middle + 2.0 * sd;
  s.bb_lower = middle - 2.0 * sd;
  s.bb_bandwidth_pct = middle > 0 ? (s.bb_upper - s.bb_lower) / middle * 100.0 : 0.0;
  s.squeeze = s.bb_bandwidth_pct < 5.0;
  s.breakout = c(n - 1) > s.bb_upper || c(n - 1) < s.bb_lower;
}

void detect_patterns(const std::vector<Candle>& candles, TechnicalSnapshot& s) {
  const std::size_t n = candles.size();
  if (n == 0) return;
  const Candle& cur = candles[n - 1];
  const double o = cur.open, h = cur.high, l = cur.low, k = cur.close;
  const double body = std::fabs(k - o);
  auto add = [&](CandlePattern p, float confidence, const char* text) {
    s.patterns.push_back(PatternSignal{text, confidence, p});
  };
  // nan_floor turns a zero range into 0.001, so a flat bar with no body reads 0 and counts as a
  // Doji.
  if (body / nan_floor(h - l) <= 0.1) {
    add(CandlePattern::Doji, 0.85f, "Indecision Doji candle detected near market equilibrium.");
  }
  // A hammer needs a lower shadow at least twice the body, a close at or above the open, and an
  // upper shadow at most 0.2 times the body.
  if (std::fmin(o, k) - l >= 2.0 * body && k >= o && h - std::fmax(o, k) <= 0.2 * body) {
    add(CandlePattern::Hammer, 0.88f, "Bullish Hammer detected with strong price rejection at lows.");
  }
  if (n < 2) return;
  const Candle& prev = candles[n - 2];
  const double po = prev.open, ph = prev.high, pl = prev.low, pk = prev.close;
  const double pbody = std::fabs(pk - po);
  // The previous bar was bearish, and the current bullish body opens at or below its close and
  // closes at or above its open.
  if (body > pbody && po > pk && o <= pk && k >= po && k > o) {
    add(CandlePattern::BullishEngulfing, 0.92f, "High-conviction Bullish Engulfing reversal pattern.");
  }
  if (body > pbody && k <= po && o >= pk && o > k && pk > po) {
    add(CandlePattern::BearishEngulfing, 0.90f, "Bearish Engulfing pattern indicating potential top reversal.");
  }
  if (n < 3) return;
  const Candle& first = candles[n - 3];
  const double fo = first.open, fk = first.close;
  // The first bar is bearish and the middle bar's body is under 35 percent of its range. The
  // current bar is bullish and closes above the first bar's midpoint.
  if (fo > fk && pbody / nan_floor(ph - pl) < 0.35 && k > (fk + fo) * 0.5 && k > o) {
    add(CandlePattern::MorningStar, 0.94f, "Elite 3-bar Morning Star bullish bottom reversal.");
  }
}

float technical_score(const TechnicalSnapshot& s, double last_close) {
  float score;
  // RSI sets the base: 50 to 75 gives 6.2, above 85 gives 4.7, below 30 gives 5.8, and the gaps 30
  // to 50 and 75 to 85 give 5.0.
  if (s.rsi >= 50 && s.rsi <= 75) {
    score = 6.2f;
  } else if (s.rsi > 85) {
    score = 4.7f;
  } else if (s.rsi < 30) {
    score = 5.8f;
  } else {
    score = 5.0f;
  }
  // Only one MACD adjustment applies: a cross first, otherwise agreement between the histogram's
  // sign and the MACD's sign.
  if (s.bullish_cross) {
    score += 1.5f;
  } else if (s.bearish_cross) {
    score -= 1.5f;
  } else if (s.macd_histogram > 0 && s.macd > 0) {
    score += 0.8f;
  } else if (s.macd_histogram < 0 && s.macd < 0) {
    score -= 0.8f;
  }
  if (s.squeeze) score += 0.8f;
  if (s.ema50 > 0 && s.ema20 > s.ema50) score += 1.0f;
  if (last_close > s.ema20 && s.ema20 > 0) score += 0.5f;
  if (s.golden_cross) score += 1.2f;
  // Bullish patterns add their confidence and bearish ones subtract it; Doji and InvertedHammer
  // add nothing.
  for (const PatternSignal& p : s.patterns) {
    switch (p.pattern) {
      case CandlePattern::Hammer:
      case CandlePattern::BullishEngulfing:
      case CandlePattern::MorningStar:
        score += p.confidence;
        break;
      case CandlePattern::BearishEngulfing:
      case CandlePattern::EveningStar:
        score -= p.confidence;
        break;
      case CandlePattern::Doji:
      case CandlePattern::InvertedHammer:
        break;
    }
  }
  // Example: RSI 60 gives 6.2. A positive MACD with a positive histogram makes 7.0. EMA20 above
  // EMA50 makes 8.0, and a close above EMA20 makes 8.5. A golden cross makes 9.7, and a hammer at
  // 0.88 brings it to 10.58, which is clamped to 10.
  return std::fmin(std::fmax(score, 1.0f), 10.0f);
}

}  // namespace

std::string_view variant_name(CandlePattern p) {
  switch (p) {
    case CandlePattern::Doji:
      return "Doji";
    case CandlePattern::Hammer:
      return "Hammer";
    case CandlePattern::InvertedHammer:
      return "InvertedHammer";
    case CandlePattern::BullishEngulfing:
      return "BullishEngulfing";
    case CandlePattern::BearishEngulfing:
      return "BearishEngulfing";
    case CandlePattern::MorningStar:
      return "MorningStar";
    case CandlePattern::EveningStar:
      return "EveningStar";
  }
  // Reached only for a value outside the listed enumerators.
  return "Doji";
}

std::vector<double> ema(const std::vector<double>& values, std::size_t period) {
  std::vector<double> out;
  if (period == 0 || period > values.size()) return out;
  // One output per value from index period - 1 onward.
  out.reserve(values.size() - period + 1);
  ema_into(values.data(), values.size(), period, [&](double e) { out.push_back(e); });
  return out;
}

TechnicalSnapshot compute_technical_snapshot(const std::vector<Candle>& candles) {
  TechnicalSnapshot s;
  compute_recurrences(candles, s);
  compute_bollinger(candles, s);
  // Requires a defined EMA200, which needs 200 closes, so it must run after compute_recurrences.
  s.golden_cross = 0 < s.ema200 && s.ema200 < s.ema50;
  detect_patterns(candles, s);
  s.technical_score = technical_score(s, candles.empty() ? 0.0 : candles.back().close);
  return s;
}

std::vector<Candle> synthetic_daily_bars() {
  std::vector<Candle> bars;
  bars.reserve(60);
  for (int i = 0; i < 60; ++i) {
    // Closes rise 8.5 a bar from 14500 to 15001.5, so every change is a gain and RSI is 100. Each
    // bar opens 10 below its close, so every bar is bullish. Timestamps are 86400 seconds apart.
    const double close = 14500.0 + 8.5 * i;
    bars.push_back(
        Candle{1710000000 + 86400LL * i, close - 10.0, close + 35.0, close - 15.0, close, 350000.0 + 4000.0 * i});
  }
  return bars;
}

}  // namespace talvorine
