// Tokenizer load time and encoding throughput on the Qwen definition and the
// test corpus (run tools/setup/qwen_tokenizer.sh first).
#include <benchmark/benchmark.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tokenizer/tokenizer.h"

namespace {

// The build must define TALVORINE_SOURCE_DIR as a string macro, and every fixture path below is
// resolved from it.
const std::string kRoot = TALVORINE_SOURCE_DIR;

// Reads the file in binary mode. A file that cannot be opened gives an empty string, not an error.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The function-local static reads the file once, on the first call, and shares it between both
// benchmarks.
const std::string& qwen_json() {
  static const std::string text = slurp(kRoot + "/tests/fixtures/external/qwen3/tokenizer.json");
  return text;
}

const std::vector<std::string>& corpus() {
  // Each corpus line holds one JSON string literal. Parsing decodes its escapes, and the
  // conversion to std::string throws if a line holds anything else.
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> out;
    std::istringstream in(slurp(kRoot + "/tests/fixtures/tokenizer/corpus.jsonl"));
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }();
  return lines;
}

void BM_LoadQwen(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(talvorine::Tokenizer::from_json(qwen_json()));
}
BENCHMARK(BM_LoadQwen)->Unit(benchmark::kMillisecond);

void BM_EncodeQwenCorpus(benchmark::State& state) {
  // The tokenizer is loaded and the corpus is sized before the timed loop, so only encode calls
  // are measured.
  auto tok = talvorine::Tokenizer::from_json(qwen_json());
  std::size_t bytes = 0;
  for (const auto& s : corpus()) bytes += s.size();
  for (auto _ : state) {
    for (const auto& s : corpus()) benchmark::DoNotOptimize(tok.encode(s));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  // kIsRate divides the total number of strings encoded by elapsed time, which reports strings per
  // second.
  state.counters["strings/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * corpus().size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EncodeQwenCorpus)->Unit(benchmark::kMillisecond);

}  // namespace
