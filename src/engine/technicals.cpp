/*
 * Derives a TechnicalSnapshot from daily candles: the closes feed RSI, MACD, Bollinger bands and
 * three EMAs, and the last three candles are matched against candlestick patterns. technical_score
 * folds all of these into a value clamped to 1–10. Each helper fills its own fields of one shared
 * snapshot, so the score must be computed last. Short series fall back to fixed values or leave
 * fields unset.
 */
#include "engine/technicals.h"

#include <cmath>

namespace talvorine {
namespace {

// Seeds e with the mean of the first `period` values, then applies the
// smoothing to each later value, calling sink(e) for every output.
template <class Sink>
void ema_into(const double* values, std::size_t n, std::size_t period, Sink sink) {
  // Emits nothing for a zero period or for fewer values than one period; otherwise n values with
  // period p give n − p + 1 outputs.
  if (period == 0 || period > n) return;
  double sum = 0;
  for (std::size_t i = 0; i < period; ++i) sum += values[i];
  double e = sum / static_cast<double>(period);
  sink(e);
  // For p = 12, k = 2/13 ≈ 0.154, so each new value moves e about 15% of the way towards it.
  const double k = 2.0 / (static_cast<double>(period) + 1.0);
  for (std::size_t i = period; i < n; ++i) {
    e = e + k * (values[i] - e);
    sink(e);
  }
}

double last_ema(const std::vector<double>& c, std::size_t period) {
  // Stays 0 when the series is shorter than the period; callers test for a positive EMA to skip
  // it.
  double last = 0.0;
  ema_into(c.data(), c.size(), period, [&](double e) { last = e; });
  return last;
}

// Keeps a divisor at 0.001 or more, so a candle with high equal to low gives a large ratio rather
// than dividing by zero.
double nan_floor(double x) { return std::fmax(x, 0.001); }

void compute_rsi(const std::vector<double>& c, TechnicalSnapshot& s) {
  const std::size_t n = c.size();
  // Fifteen closes give the fourteen differences the seed averages; shorter series report the
  // neutral 50.
  if (n < 15) {
    s.rsi = 50.0;
    return;
  }
  double avg_gain = 0, avg_loss = 0;
  for (std::size_t i = 1; i <= 14; ++i) {
    double d = c[i] - c[i - 1];
    if (d > 0) avg_gain += d; else avg_loss += std::fabs(d);
  }
  avg_gain /= 14.0;
  avg_loss /= 14.0;
  for (std::size_t i = 15; i < n; ++i) {
    double d = c[i] - c[i - 1];
    double gain = d > 0 ? d : 0.0;
    double loss = d > 0 ? 0.0 : std::fabs(d);
    avg_gain = (gain + 13.0 * avg_gain) / 14.0;
    avg_loss = (loss + 13.0 * avg_loss) / 14.0;
  }
  // No losses reports 100; otherwise RSI = 100 − 100/(1 + gain/loss), e.g. average gain 2 and loss
  // 1 give about 66.7.
  s.rsi = avg_loss == 0.0 ? 100.0 : 100.0 - 100.0 / (avg_gain / avg_loss + 1.0);
}

void compute_macd(const std::vector<double>& c, TechnicalSnapshot& s) {
  const std::size_t n = c.size();
  // With fewer than 35 closes the MACD and crossover fields stay unset.
  if (n < 35) return;
  // ema12[i + 14] and ema26[i] both belong to closing bar i + 25.
  std::vector<double> ema12;
  ema12.reserve(n);
  ema_into(c.data(), n, 12, [&](double e) { ema12.push_back(e); });
  std::vector<double> line;
  line.reserve(n);
  std::size_t i = 0;
  ema_into(c.data(), n, 26, [&](double e) { line.push_back(ema12[i++ + 14] - e); });
  double last_signal = 0, prev_signal = 0;
  std::size_t signals = 0;
  ema_into(line.data(), line.size(), 9, [&](double e) {
    prev_signal = last_signal;
    last_signal = e;
    ++signals;
  });
  s.macd = line.back();
  s.macd_signal = last_signal;
  s.macd_histogram = s.macd - s.macd_signal;
  const double p_line = line.size() >= 2 ? line[line.size() - 2] : 0.0;
  const double p_signal = signals >= 2 ? prev_signal : 0.0;
  // Bullish when the line was at or below its signal one bar earlier and is above it now; bearish
  // is the mirror, so both can never hold together.
  s.bullish_cross = p_line <= p_signal && s.macd_signal < s.macd;
  s.bearish_cross = s.macd < s.macd_signal && p_signal <= p_line;
}

void compute_bollinger(const std::vector<double>& c, TechnicalSnapshot& s) {
  const std::size_t n = c.size();
  if (n < 20) {
    // Fewer than 20 closes: bands at ±5% of the last close (100 with no candles), bandwidth 10%,
    // and squeeze and breakout left unset.
    s.bb_middle = n == 0 ? 100.0 : c.back();
    s.bb_upper = 1.05 * s.bb_middle;
    s.bb_lower = 0.95 * s.bb_middle;
    s.bb_bandwidth_pct = 10.0;
    return;
  }
  double sum = 0;
  for (std::size_t i = n - 20; i < n; ++i) sum += c[i];
  const double middle = sum / 20.0;
  double sq = 0;
  for (std::size_t i = n - 20; i < n; ++i) sq += (c[i] - middle) * (c[i] - middle);
  const double sd = std::sqrt(sq / 20.0);
  s.bb_middle = middle;
  s.bb_upper = middle + 2.0 * sd;
  s.bb_lower = middle - 2.0 * sd;
  // Middle 100 with standard deviation 1 gives bands 98 and 102 and bandwidth 4%, under the 5%
  // squeeze threshold.
  s.bb_bandwidth_pct = middle > 0 ? (s.bb_upper - s.bb_lower) / middle * 100.0 : 0.0;
  s.squeeze = s.bb_bandwidth_pct < 5.0;
  s.breakout = c.back() > s.bb_upper || c.back() < s.bb_lower;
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
  // Open 100, close 100.5, high 103 and low 98 give 0.5/5 = 0.1, which still counts as a Doji.
  if (body / nan_floor(h - l) <= 0.1) {
    add(CandlePattern::Doji, 0.85f, "Indecision Doji candle detected near market equilibrium.");
  }
  if (std::fmin(o, k) - l >= 2.0 * body && k >= o && h - std::fmax(o, k) <= 0.2 * body) {
    add(CandlePattern::Hammer, 0.88f, "Bullish Hammer detected with strong price rejection at lows.");
  }
  if (n < 2) return;
  const Candle& prev = candles[n - 2];
  const double po = prev.open, ph = prev.high, pl = prev.low, pk = prev.close;
  const double pbody = std::fabs(pk - po);
  if (body > pbody && po > pk && o <= pk && k >= po && k > o) {
    add(CandlePattern::BullishEngulfing, 0.92f, "High-conviction Bullish Engulfing reversal pattern.");
  }
  if (body > pbody && k <= po && o >= pk && o > k && pk > po) {
    add(CandlePattern::BearishEngulfing, 0.90f,
        "Bearish Engulfing pattern indicating potential top reversal.");
  }
  if (n < 3) return;
  const Candle& first = candles[n - 3];
  const double fo = first.open, fk = first.close;
  // Checks only that the first bar fell, that the middle bar's body is under 35% of its range, and
  // that the last bar rose to close above the first bar's midpoint.
  if (fo > fk && pbody / nan_floor(ph - pl) < 0.35 && k > (fk + fo) * 0.5 && k > o) {
    add(CandlePattern::MorningStar, 0.94f, "Elite 3-bar Morning Star bullish bottom reversal.");
  }
}

float technical_score(const TechnicalSnapshot& s, double last_close) {
  float score;
  if (s.rsi >= 50 && s.rsi <= 75) {
    score = 6.2f;
  } else if (s.rsi > 85) {
    score = 4.7f;
  } else if (s.rsi < 30) {
    score = 5.8f;
  } else {
    score = 5.0f;
  }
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
  // leave the score unchanged.
  for (const PatternSignal& p : s.patterns) {
    switch (p.pattern) {
      case CandlePattern::Hammer:
      case CandlePattern::BullishEngulfing:
      case CandlePattern::MorningStar: score += p.confidence; break;
      case CandlePattern::BearishEngulfing:
      case CandlePattern::EveningStar: score -= p.confidence; break;
      case CandlePattern::Doji:
      case CandlePattern::InvertedHammer: break;
    }
  }
  return std::fmin(std::fmax(score, 1.0f), 10.0f);
}

}  // namespace

std::string_view variant_name(CandlePattern p) {
  switch (p) {
    case CandlePattern::Doji: return "Doji";
    case CandlePattern::Hammer: return "Hammer";
    case CandlePattern::InvertedHammer: return "InvertedHammer";
    case CandlePattern::BullishEngulfing: return "BullishEngulfing";
    case CandlePattern::BearishEngulfing: return "BearishEngulfing";
    case CandlePattern::MorningStar: return "MorningStar";
    case CandlePattern::EveningStar: return "EveningStar";
  }
  return "Doji";
}

std::vector<double> ema(const std::vector<double>& values, std::size_t period) {
  std::vector<double> out;
  if (period == 0 || period > values.size()) return out;
  out.reserve(values.size() - period + 1);
  ema_into(values.data(), values.size(), period, [&](double e) { out.push_back(e); });
  return out;
}

TechnicalSnapshot compute_technical_snapshot(const std::vector<Candle>& candles) {
  std::vector<double> closes;
  closes.reserve(candles.size());
  for (const Candle& c : candles) closes.push_back(c.close);

  TechnicalSnapshot s;
  compute_rsi(closes, s);
  compute_macd(closes, s);
  compute_bollinger(closes, s);
  s.ema20 = last_ema(closes, 20);
  s.ema50 = last_ema(closes, 50);
  s.ema200 = last_ema(closes, 200);
  // A state, not an event: the 50-bar EMA sits above the 200-bar one, which needs 200 closes since
  // a shorter series leaves ema200 at 0.
  s.golden_cross = 0 < s.ema200 && s.ema200 < s.ema50;
  detect_patterns(candles, s);
  s.technical_score = technical_score(s, closes.empty() ? 0.0 : closes.back());
  return s;
}

std::vector<Candle> synthetic_daily_bars() {
  std::vector<Candle> bars;
  bars.reserve(60);
  for (int i = 0; i < 60; ++i) {
    // A steady uptrend of 8.5 per bar from 14500, each bar opening 10 below its close, with volume
    // rising 4000 per bar and bars one day apart.
    const double close = 14500.0 + 8.5 * i;
    bars.push_back(Candle{1710000000 + 86400LL * i, close - 10.0, close + 35.0, close - 15.0,
                          close, 350000.0 + 4000.0 * i});
  }
  return bars;
}

}  // namespace talvorine
