/*
 * Formats a technical snapshot into console lines and prints the snapshot computed from synthetic
 * daily bars. compute_technical_snapshot produces the figures. technicals_report_lines turns them
 * into a header, one line per indicator group, one bullet per candlestick pattern and a closing
 * score line. print_lines then writes the lines in that order.
 */
#include "app/reports/technicals_report.h"

#include "app/reports/print_lines.h"

namespace talvorine {

std::vector<std::string> technicals_report_lines(std::string_view symbol, const TechnicalSnapshot& s) {
  // Both bounds are strict, so an RSI of exactly 70.0 or 30.0 reads "Bullish Trend".
  const char* momentum = s.rsi > 70 ? "Overbought" : s.rsi < 30 ? "Oversold" : "Bullish Trend";
  std::vector<std::string> lines{
      fmt("{}", paint("📈 [Technical Indicators & Candlestick Pattern Engine] RSI, MACD, "
                      "Bollinger Bands, Moving Averages",
                      Color::Cyan, true)),
      fmt(" - Symbol: {}", paint(symbol, Color::Yellow)),
      fmt(" - RSI (14-period Wilder): {:.2} (Momentum: {})", s.rsi, momentum),
      fmt(" - MACD (12,26,9): Line={:.2}, Signal={:.2}, Hist={:.2} | Bullish Cross: {}", s.macd, s.macd_signal,
          s.macd_histogram, s.bullish_cross),
      fmt(" - Bollinger Bands: Upper={:.1}, Mid={:.1}, Lower={:.1} | Bandwidth={:.1}% (Squeeze: {})", s.bb_upper,
          s.bb_middle, s.bb_lower, s.bb_bandwidth_pct, s.squeeze),
      fmt(" - Exponential Moving Averages: 20-EMA={:.1}, 50-EMA={:.1}, 200-EMA={:.1} | Golden Cross: {}", s.ema20,
          s.ema50, s.ema200, s.golden_cross),
      fmt(" - Detected Candlestick Patterns ({}):", s.patterns.size()),
  };
  for (const PatternSignal& p : s.patterns) {
    // Confidence is held as a fraction and printed as a whole percent, so 0.8 prints as 80%.
    lines.push_back(fmt("   * {} (Confidence: {:.0}%): {}", p.pattern, p.confidence * 100.0f, p.description));
  }
  // The score line always comes last, after the pattern bullets, even when no pattern was
  // detected.
  lines.push_back(fmt(" - Total Technical Score: {:.1}/10.0", s.technical_score));
  return lines;
}

void run_technicals_engine(std::string_view symbol) {
  print_lines(technicals_report_lines(symbol, compute_technical_snapshot(synthetic_daily_bars())));
}

}  // namespace talvorine
