// Local-model overheads outside the ONNX Runtime Run itself, on the fixture
// graphs (generated into the build tree by tools/make_model_fixtures.py).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "models/bge_reranker_adapter.h"
#include "models/generation.h"
#include "models/ort_tensor.h"
#include "models/qwen_llm_adapter.h"

namespace talvorine {
namespace {

const std::string kFixtures = std::string(TALVORINE_BENCH_BUILD_DIR) + "/tests/model_fixtures";

// A folder with the fixture decoder and an embedding table in which token
// 65 ("A") is followed by itself, so a generation runs all 100 steps.
std::string qwen_dir() {
  static const std::string dir = [] {
    std::string d = std::filesystem::temp_directory_path() / ("talvorine-bench-qwen-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    for (const char* f : {"llmmodel.onnx", "tokenizer.json"}) {
      std::filesystem::copy_file(kFixtures + "/qwen/" + f, d + "/" + f,
                                 std::filesystem::copy_options::overwrite_existing);
    }
    std::string packed(66 * 768, static_cast<char>(0x88));
    // Base-16 digits of the next id (65: 1, 4, 0, 0, 0) in the first five nibbles.
    packed[65 * 768 + 0] = 0x41;
    packed[65 * 768 + 1] = 0x00;
    packed[65 * 768 + 2] = static_cast<char>(0x80);
    std::string scales(66 * 48 * 4, '\0');
    const float one = 1.0f;
    for (std::size_t i = 0; i < 66 * 48; ++i) std::memcpy(&scales[i * 4], &one, 4);
    std::ofstream(d + "/embed_q4.bin", std::ios::binary) << packed;
    std::ofstream(d + "/embed_scales.bin", std::ios::binary) << scales;
    return d;
  }();
  return dir;
}

void BM_EmbedToken(benchmark::State& state) {
  const Q4EmbeddingTable table = Q4EmbeddingTable::placeholder();
  std::vector<float> out(kHiddenSize);
  std::uint64_t id = 0;
  for (auto _ : state) {
    table.embed_token_into(id, out.data());
    benchmark::DoNotOptimize(out.data());
    id = (id + 7919) % kEmbedRows;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EmbedToken);

void BM_EmbedTokenVector(benchmark::State& state) {
  const Q4EmbeddingTable table = Q4EmbeddingTable::placeholder();
  std::uint64_t id = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(table.embed_token(id));
    id = (id + 7919) % kEmbedRows;
  }
}
BENCHMARK(BM_EmbedTokenVector);

// 100 steps from a prompt of 512 tokens: the cache grows from 28 layers of
// [1,2,512,128] to [1,2,611,128]. Reports the share of each step spent
// outside Run (embedding, tensors, cache hand-over, argmax, decoding).
void BM_GenerationOutsideRun(benchmark::State& state) {
  static QwenLlmAdapter* adapter = [] {
    const std::string d = qwen_dir();
    return new QwenLlmAdapter(d + "/llmmodel.onnx", "", d + "/tokenizer.json", LogSink());
  }();
  const std::vector<std::int64_t> prompt(512, 65);
  GenerationTimings timings;
  for (auto _ : state) {
    auto [tx, rx] = bounded_channel<std::string>(128);
    run_generation(prompt, CancelFlag(), adapter->embeddings(), adapter->llm_session(), adapter->tokenizer(), tx,
                   LogSink(), {}, &timings);
  }
  const double total = static_cast<double>(timings.total.count());
  const double outside = total - static_cast<double>(timings.in_run.count());
  state.counters["outside_run_pct"] = 100.0 * outside / total;
  state.counters["outside_run_us_per_step"] = outside / 1e3 / (static_cast<double>(state.iterations()) * timings.steps);
  state.counters["run_us_per_step"] =
      static_cast<double>(timings.in_run.count()) / 1e3 / (static_cast<double>(state.iterations()) * timings.steps);
}
BENCHMARK(BM_GenerationOutsideRun)->Unit(benchmark::kMillisecond)->Iterations(3);

// What copying every cache tensor once per step (instead of handing the
// present outputs over as the next inputs) would add: 56 tensors of
// [1,2,560,128] floats copied into new buffers and wrapped as tensors.
void BM_CacheCopyPerStep(benchmark::State& state) {
  const std::size_t count = 2 * 560 * 128;
  std::vector<std::vector<float>> present(2 * kNumLayers, std::vector<float>(count, 0.5f));
  const std::array<std::int64_t, 4> shape{1, 2, 560, 128};
  for (auto _ : state) {
    std::vector<std::vector<float>> copies;
    std::vector<ort::Owned<OrtValue>> tensors;
    copies.reserve(present.size());
    for (const auto& p : present) {
      copies.emplace_back(p.begin(), p.end());
      tensors.push_back(ort::tensor_over(std::span<float>(copies.back()), shape));
    }
    benchmark::DoNotOptimize(tensors.data());
  }
}
BENCHMARK(BM_CacheCopyPerStep)->Unit(benchmark::kMicrosecond);

// Reranker time per pair outside Run: the whole rerank call against the
// runs alone (measured by timing the same inputs through the session).
void BM_RerankPerPair(benchmark::State& state) {
  static BgeRerankerAdapter* adapter = new BgeRerankerAdapter(kFixtures + "/reranker/model.onnx", LogSink());
  std::vector<std::string> docs;
  for (int i = 0; i < 32; ++i)
    docs.push_back("alpha beta gamma capex of Rs 400 cr for a new plant " + std::to_string(i));
  for (auto _ : state) {
    benchmark::DoNotOptimize(adapter->rerank("Capital expenditure, order book growth", docs));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(docs.size()));
}
BENCHMARK(BM_RerankPerPair)->Unit(benchmark::kMicrosecond);

// The model run alone for one pair of the same length (the part of
// BM_RerankPerPair inside Run).
void BM_RerankRunOnly(benchmark::State& state) {
  static ort::Session session = ort::Session::load(kFixtures + "/reranker/model.onnx");
  std::vector<std::int64_t> ids(20, 4), mask(20, 1);
  const std::array<std::int64_t, 2> shape{1, 20};
  auto a = ort::tensor_over(std::span<std::int64_t>(ids), shape);
  auto b = ort::tensor_over(std::span<std::int64_t>(mask), shape);
  const std::array<ort::NamedInput, 2> in{{{"input_ids", a.get()}, {"attention_mask", b.get()}}};
  for (auto _ : state) benchmark::DoNotOptimize(session.run(in));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RerankRunOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace talvorine
