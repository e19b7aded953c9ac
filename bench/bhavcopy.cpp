// Bhavcopy parsing throughput on files shaped like the exchange's own (an ISIN
// and a trailing comma on every line, a third of the rows in other series),
// from a few thousand rows to a few million, so per-row cost can be compared
// across sizes; and the memory taken by a file whose head is unlike the rest.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/ingest/bhavcopy.h"
#include "platform/format.h"
#include "support/proc_status.h"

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

// 4,100 minimal rows, then 170,000 rows of about 600 bytes (a long trailing
// field): about 101 MB whose head suggests some seven million rows. Built in
// one block so that only the parse moves the peaks.
std::string misleading_head_file() {
  constexpr int kShortRows = 4'100;
  constexpr int kLongRows = 170'000;
  const std::string tail(490, 'x');
  std::string csv;
  csv.reserve(kShortRows * 16 + kLongRows * (tail.size() + 128));
  for (int i = 0; i < kShortRows; ++i) csv += ",EQ,,,,1,,,,,,\n";
  for (int i = 0; i < kLongRows; ++i) {
    csv += fmt("SYM{},EQ,100.5,102.5,99.5,101.25,101.3,100.75,{},{},31-DEC-2024,{},INE{}01010,{}\n", i, 1000 + i,
               101.25 * (1000 + i), 10 + i, 100000 + i, tail);
  }
  return csv;
}

// Peak address space and peak resident memory of the process so far, in MB.
double proc_status_mb(std::string_view key) {
  return static_cast<double>(talvorine::testing::proc_status_kib(key)) / 1024.0;
}

// Run it under `ulimit -v` to see whether the records fit beside the file.
void BM_ParseBhavcopyMisleadingHead(benchmark::State& state) {
  const std::string csv = misleading_head_file();
  std::size_t records = 0;
  for (auto _ : state) records = parse_bhavcopy_csv(csv).size();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(csv.size()));
  state.counters["file_MB"] = static_cast<double>(csv.size()) / (1024.0 * 1024.0);
  state.counters["records"] = static_cast<double>(records);
  state.counters["vm_peak_MB"] = proc_status_mb("VmPeak:");
  state.counters["rss_peak_MB"] = proc_status_mb("VmHWM:");
}
BENCHMARK(BM_ParseBhavcopyMisleadingHead)->Unit(benchmark::kMillisecond);

void BM_ParseSampleBhavcopy(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(parse_bhavcopy_csv(kSampleBhavcopyCsv));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSampleBhavcopyCsv.size()));
}
BENCHMARK(BM_ParseSampleBhavcopy);

}  // namespace
}  // namespace talvorine
