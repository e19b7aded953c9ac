/*
 * Prints a console summary of a technical snapshot: its indicator values, the detected candlestick
 * patterns and the total technical score.
 */
#include "engine/analysis/technicals.h"
#include "platform/console.h"

namespace talvorine {

void run_technicals_engine(std::string_view symbol) {
  printfmt("{}", paint("📈 [Technical Indicators & Candlestick Pattern Engine] RSI, MACD, "
                       "Bollinger Bands, Moving Averages",
                       Color::Cyan, true));
  // The snapshot is computed from synthetic_daily_bars() whatever the symbol is; the symbol only
  // labels the output.
  const TechnicalSnapshot s = compute_technical_snapshot(synthetic_daily_bars());
  printfmt(" - Symbol: {}", paint(symbol, Color::Yellow));
  // The comparisons are strict. An RSI of exactly 70 or 30 reads as "Bullish Trend", 70.5 reads as
  // "Overbought" and 29.9 reads as "Oversold".
  const char* momentum = s.rsi > 70 ? "Overbought" : s.rsi < 30 ? "Oversold" : "Bullish Trend";
  printfmt(" - RSI (14-period Wilder): {:.2} (Momentum: {})", s.rsi, momentum);
  printfmt(" - MACD (12,26,9): Line={:.2}, Signal={:.2}, Hist={:.2} | Bullish Cross: {}", s.macd,
           s.macd_signal, s.macd_histogram, s.bullish_cross);
  printfmt(" - Bollinger Bands: Upper={:.1}, Mid={:.1}, Lower={:.1} | Bandwidth={:.1}% (Squeeze: {})",
           s.bb_upper, s.bb_middle, s.bb_lower, s.bb_bandwidth_pct, s.squeeze);
  printfmt(" - Exponential Moving Averages: 20-EMA={:.1}, 50-EMA={:.1}, 200-EMA={:.1} | Golden Cross: {}",
           s.ema20, s.ema50, s.ema200, s.golden_cross);
  printfmt(" - Detected Candlestick Patterns ({}):", s.patterns.size());
  for (const PatternSignal& p : s.patterns) {
    // Confidence is a fraction printed as a whole percentage, so 0.82 shows as 82%.
    printfmt("   * {} (Confidence: {:.0}%): {}", p.pattern, p.confidence * 100.0f, p.description);
  }
  printfmt(" - Total Technical Score: {:.1}/10.0", s.technical_score);
}

}  // namespace talvorine
