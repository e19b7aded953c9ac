// Bhavcopy parsing throughput on a file shaped like the exchange's own: 3,000
// rows with an ISIN and a trailing comma on every line.
#include <benchmark/benchmark.h>

#include <string>

#include "app/bhavcopy.h"
#include "platform/format.h"

namespace talvorine {
namespace {

std::string exchange_file(int rows) {
  std::string csv =
      "SYMBOL,SERIES,OPEN,HIGH,LOW,CLOSE,LAST,PREVCLOSE,TOTTRDQTY,TOTTRDVAL,TIMESTAMP,TOTALTRADES,ISIN,\n";
  const char* series[] = {"EQ", "EQ", "EQ", "BE", "BZ", "N1"};
  for (int i = 0; i < rows; ++i) {
    const double close = 10.0 + (i * 7919 % 250000) / 10.0;
    csv += fmt("SYM{}-{},{},{:.2},{:.2},{:.2},{:.2},{:.2},{:.2},{},{:.2},31-DEC-2024,{},INE{}01010,\n",
               i, i % 97, series[i % 6], close * 0.99, close * 1.02, close * 0.98, close, close * 1.001,
               close * 0.995, 1000 + i * 37, close * (1000 + i * 37), 10 + i * 3, 100000 + i);
  }
  return csv;
}

void BM_ParseBhavcopyCsv(benchmark::State& state) {
  const std::string csv = exchange_file(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(parse_bhavcopy_csv(csv));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * csv.size()));
  state.counters["file_bytes"] = static_cast<double>(csv.size());
}
BENCHMARK(BM_ParseBhavcopyCsv)->Arg(3000)->Unit(benchmark::kMicrosecond);

void BM_ParseSampleBhavcopy(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(parse_bhavcopy_csv(SAMPLE_BHAVCOPY_CSV));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SAMPLE_BHAVCOPY_CSV.size()));
}
BENCHMARK(BM_ParseSampleBhavcopy);

}  // namespace
}  // namespace talvorine
