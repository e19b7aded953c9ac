// Cost of building the seeded analysis state and of each analysis step for
// one seeded company.
#include <benchmark/benchmark.h>

#include "engine/analysis/fundamentals.h"
#include "engine/analysis/tam_outlook.h"
#include "engine/analysis/valuation.h"
#include "engine/report/analysis_engine.h"

namespace talvorine {
namespace {

// Each iteration constructs and destroys a full AnalysisEngine, so the time covers building the
// seeded state from scratch plus its teardown.
void BM_BuildSeededEngine(benchmark::State& state) {
  for (auto _ : state) {
    AnalysisEngine engine;
    benchmark::DoNotOptimize(engine);
  }
}
BENCHMARK(BM_BuildSeededEngine)->Unit(benchmark::kMicrosecond);

// One engine and the DIXON record shared by the per-step benchmarks.
struct Dixon {
  // Members are initialised in declaration order, so engine must stay first: record is read out of
  // it, and ratios, tam and macro are all derived from record.
  AnalysisEngine engine;
  StockRecord record = *engine.stocks()->get("DIXON");
  std::optional<FundamentalRatios> ratios = compute_fundamental_ratios(record);
  TamOutlook tam = build_tam_outlook(record);
  MacroPolicyImpact macro = engine.assess_macro_policy("DIXON", record.sector);
};
// The function-local static is built once, on the first call, and shared by every per-step
// benchmark, so the setup cost stays out of their timed loops.
const Dixon& dixon() {
  static const Dixon d;
  return d;
}

void BM_GetRecord(benchmark::State& state) {
  const Dixon& d = dixon();
  const std::string symbol = "DIXON";
  // The symbol string is made once, outside the loop, so only the lookup itself is timed.
  for (auto _ : state) benchmark::DoNotOptimize(d.engine.stocks()->get(symbol));
}
BENCHMARK(BM_GetRecord);

void BM_FundamentalRatios(benchmark::State& state) {
  const Dixon& d = dixon();
  for (auto _ : state) benchmark::DoNotOptimize(compute_fundamental_ratios(d.record));
}
BENCHMARK(BM_FundamentalRatios);

void BM_TamOutlook(benchmark::State& state) {
  const Dixon& d = dixon();
  for (auto _ : state) benchmark::DoNotOptimize(build_tam_outlook(d.record));
}
BENCHMARK(BM_TamOutlook);

void BM_MacroPolicy(benchmark::State& state) {
  const Dixon& d = dixon();
  for (auto _ : state) benchmark::DoNotOptimize(d.engine.assess_macro_policy("DIXON", d.record.sector));
}
BENCHMARK(BM_MacroPolicy);

void BM_ScenarioValuation(benchmark::State& state) {
  const Dixon& d = dixon();
  for (auto _ : state) {
    // All inputs come precomputed from dixon(); only the valuation and the
    // assumed_pledge_pct(false) call run inside the loop.
    benchmark::DoNotOptimize(build_scenario_valuation("DIXON", d.record, d.ratios, d.tam, assumed_pledge_pct(false),
                                                      d.macro.asymmetric_beneficiary));
  }
}
BENCHMARK(BM_ScenarioValuation);

}  // namespace
}  // namespace talvorine
