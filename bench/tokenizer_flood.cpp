// Loading vocabularies whose keys were chosen to flood a table's slots (under
// the tokenizer's former, unkeyed hash), next to as many ordinary keys; as a
// tokenizer.json and as a vocab.json. Keyed tables load both alike.
#include <benchmark/benchmark.h>

#include "support/flood_keys.h"
#include "tokenizer/bpe.h"
#include "tokenizer/tokenizer.h"

namespace {

constexpr std::size_t kKeys = 200000;

const std::string& vocab(bool flooding) {
  static const std::string ordinary = talvorine::testing::vocab_json(talvorine::testing::vocab_keys(kKeys, false));
  static const std::string crafted = talvorine::testing::vocab_json(talvorine::testing::vocab_keys(kKeys, true));
  return flooding ? crafted : ordinary;
}

void label(benchmark::State& state) { state.SetLabel(state.range(0) != 0 ? "crafted keys" : "ordinary keys"); }

void BM_LoadTokenizerJson(benchmark::State& state) {
  const std::string json =
      R"({"model": {"type": "BPE", "vocab": )" + vocab(state.range(0) != 0) + R"(, "merges": []}})";
  for (auto _ : state) benchmark::DoNotOptimize(talvorine::Tokenizer::from_json(json));
  label(state);
}
BENCHMARK(BM_LoadTokenizerJson)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadVocabJson(benchmark::State& state) {
  const std::string& json = vocab(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(talvorine::tok::make_bpe_from_texts(json, ""));
  label(state);
}
BENCHMARK(BM_LoadVocabJson)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
