// compute_technical_snapshot throughput over a long random-walk series.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/analysis/technicals.h"

namespace {

// Builds n daily candles from a random walk with a fixed seed, so every run measures the same
// series. Each close moves by a standard normal step and is floored at 1.0. High and low sit one
// unit outside the open–close range.
std::vector<talvorine::Candle> random_walk(std::size_t n) {
  std::mt19937_64 rng(42);
  std::normal_distribution<double> step(0.0, 1.0);
  std::vector<talvorine::Candle> out;
  out.reserve(n);
  double close = 1000;
  for (std::size_t i = 0; i < n; ++i) {
    double open = close;
    close = std::max(1.0, close + step(rng));
    out.push_back(
        {static_cast<std::int64_t>(i) * 86400, open, std::max(open, close) + 1, std::min(open, close) - 1, close, 1e5});
  }
  return out;
}

void BM_TechnicalSnapshot(benchmark::State& state) {
  const auto candles = random_walk(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(talvorine::compute_technical_snapshot(candles));
  }
  // Throughput is counted in candles, not bytes: each iteration processes range(0) of them.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TechnicalSnapshot)->Arg(60)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace
