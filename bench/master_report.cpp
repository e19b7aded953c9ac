// The master report for DIXON with and without the sample commentary, and
// the commentary and contract-fact patterns on 1 MB of adversarial text
// (each must stay linear: well under 100 ms per megabyte).
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/support/sample_commentary.h"
#include "engine/report/analysis_engine.h"

namespace {

using talvorine::AnalysisEngine;

const AnalysisEngine& engine() {
  static const AnalysisEngine e;
  return e;
}

void BM_MasterReport(benchmark::State& state, bool with_commentary) {
  const std::vector<talvorine::Candle> candles = talvorine::synthetic_daily_bars();
  std::optional<std::string_view> commentary;
  if (with_commentary) commentary = talvorine::testing::kSampleCommentary;
  for (auto _ : state) benchmark::DoNotOptimize(engine().generate_master_report("DIXON", candles, commentary));
}
BENCHMARK_CAPTURE(BM_MasterReport, dixon_no_commentary, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MasterReport, dixon_sample_commentary, true)->Unit(benchmark::kMicrosecond);

// A fresh analysis state, as every analyze run builds one.
void BM_EngineConstruction(benchmark::State& state) {
  for (auto _ : state) {
    AnalysisEngine e;
    benchmark::DoNotOptimize(&e);
  }
}
BENCHMARK(BM_EngineConstruction)->Unit(benchmark::kMicrosecond);

constexpr std::size_t kMegabyte = 1 << 20;

// `head` once, then `fill` repeated up to 1 MB.
std::string adversarial(const std::string& head, const std::string& fill) {
  std::string text = head;
  while (text.size() + fill.size() <= kMegabyte) text += fill;
  return text;
}

// Shapes that drive a backtracking engine into rescanning: keywords followed
// by long runs the bounded spans and optional parts can each end inside.
const std::pair<const char*, std::string> kAdversarial[] = {
    {"keywords_then_blanks", adversarial(std::string(20 * 6, ' ').replace(0, 0, "capex capex capex capex "), " ")},
    {"order_book_then_blanks", adversarial("order book pipeline bid pipeline order book ", " ")},
    {"blanks", adversarial("", " ")},
    {"digits", adversarial("", "1")},
    {"digits_with_commas", adversarial("", "1,")},
    {"counterparty_then_blanks", adversarial("from from from from from Abc", " ")},
    {"timeline_keywords", adversarial("", "in ")},
    {"pledge_lines", adversarial("", "pledged shares ")},
    {"capacity_units", adversarial("", "12 m")},
    {"repeated_capex_sentences", adversarial("", "capex of about   ")},
};

void BM_AdversarialCommentary(benchmark::State& state) {
  const auto& [name, text] = kAdversarial[state.range(0)];
  state.SetLabel(name);
  for (auto _ : state) benchmark::DoNotOptimize(engine().financial_regexes().analyze_commentary(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_AdversarialCommentary)->DenseRange(0, std::size(kAdversarial) - 1)->Unit(benchmark::kMillisecond);

void BM_AdversarialFacts(benchmark::State& state) {
  const auto& [name, text] = kAdversarial[state.range(0)];
  state.SetLabel(name);
  for (auto _ : state) benchmark::DoNotOptimize(engine().fact_extractor().extract(text, 17690.0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_AdversarialFacts)->DenseRange(0, std::size(kAdversarial) - 1)->Unit(benchmark::kMillisecond);

}  // namespace
