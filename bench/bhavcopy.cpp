// Bhavcopy parsing throughput on files shaped like the exchange's own (an ISIN
// and a trailing comma on every line, a third of the rows in other series),
// from a few thousand rows to a few million, so per-row cost can be compared
// across sizes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>

#include "engine/ingest/bhavcopy.h"
#include "platform/format.h"

namespace talvorine {
namespace {

// Built once per size: the largest takes seconds to format.
const std::string& exchange_file(std::int64_t rows) {
  static std::map<std::int64_t, std::string> files;
  std::string& csv = files[rows];
  if (!csv.empty()) return csv;
  csv = "SYMBOL,SERIES,OPEN,HIGH,LOW,CLOSE,LAST,PREVCLOSE,TOTTRDQTY,TOTTRDVAL,TIMESTAMP,TOTALTRADES,ISIN,\n";
  const char* series[] = {"EQ", "EQ", "EQ", "BE", "BZ", "N1"};
  for (std::int64_t i = 0; i < rows; ++i) {
    const double close = 10.0 + static_cast<double>(i * 7919 % 250000) / 10.0;
    csv += fmt("SYM{}-{},{},{:.2},{:.2},{:.2},{:.2},{:.2},{:.2},{},{:.2},31-DEC-2024,{},INE{}01010,\n", i, i % 97,
               series[i % 6], close * 0.99, close * 1.02, close * 0.98, close, close * 1.001, close * 0.995,
               1000 + i * 37, close * static_cast<double>(1000 + i * 37), 10 + i * 3, 100000 + i);
  }
  return csv;
}

void BM_ParseBhavcopyCsv(benchmark::State& state) {
  const std::string& csv = exchange_file(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(parse_bhavcopy_csv(csv));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(csv.size()));
  state.counters["file_bytes"] = static_cast<double>(csv.size());
  // Time per input line: flat across sizes when ingest is linear.
  state.counters["per_row"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParseBhavcopyCsv)->Arg(3'000)->Arg(300'000)->Arg(3'000'000)->Unit(benchmark::kMillisecond);

void BM_ParseSampleBhavcopy(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(parse_bhavcopy_csv(kSampleBhavcopyCsv));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSampleBhavcopyCsv.size()));
}
BENCHMARK(BM_ParseSampleBhavcopy);

}  // namespace
}  // namespace talvorine
