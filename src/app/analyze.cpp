/*
 * Prints a banner naming the symbol, builds an analysis engine that logs to the console, generates
 * the master report over the synthetic daily bars and prints its score, verdict, catalysts and,
 * when present, its ratios.
 */
#include "app/analyze.h"

#include "engine/analysis/technicals.h"
#include "engine/report/analysis_engine.h"
#include "platform/console.h"
#include "platform/log_sink.h"

namespace talvorine {

namespace {

constexpr std::string_view kRuleLine =
    "================================================================================";

}  // namespace

void run_analyze(const std::string& symbol) {
  printfmt("{}", paint(kRuleLine, Color::Cyan));
  println("    TALVORINE VANDRI TERMINAL — 6-VECTOR EQUITY SYNTHESIS");
  printfmt("    Ticker: {} | Sub-50ms In-Memory Execution", paint(symbol, Color::Yellow, true));
  printfmt("{}", paint(kRuleLine, Color::Cyan));

  const AnalysisEngine engine(console_log_sink());
  const std::vector<Candle> candles = synthetic_daily_bars();
  // The report is built only after the banner, so when it throws for an unknown symbol the banner
  // stays printed and nothing after it is.
  const MasterReport report = engine.generate_master_report(symbol, candles);

  printfmt("✅ Composite Score: {:.1}/10.0 | Master Verdict: {}", report.composite_score, report.verdict);
  printfmt("✅ Discovered Catalysts: {}", report.catalysts);
  // Ratios are optional; without them the ratio line is left out.
  if (const auto& r = report.ratios) {
    printfmt("📊 Ratios: ROCE: {:.1}% | D/E: {:.2}x | CFO/PAT: {:.2}x", r->roce_pct, r->debt_to_equity, r->cfo_to_pat);
  }
}

}  // namespace talvorine
