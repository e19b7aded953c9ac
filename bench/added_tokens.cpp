// Loading definitions with many or long added tokens, and encoding with them.
// Peak memory of one long token: run the BM_LoadLongAddedToken filter alone
// under /usr/bin/time -v (its peak_rss_MB counter is the same figure).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "tokenizer/tokenizer.h"

namespace {

// A small BPE model and `count` added tokens: every fourth special and raw,
// the rest normal words; `extra_bytes` of letters make one more, long, token.
std::string definition(std::size_t count, std::size_t extra_bytes = 0) {
  std::string json = R"({"model": {"type": "BPE", "vocab": {"a": 0, "b": 1, " ": 2}, "merges": []}, "added_tokens": [)";
  auto add = [&](const std::string& content, bool special) {
    if (json.back() != '[') json += ',';
    json += R"({"id": 0, "content": ")" + content + R"(", "special": )" + (special ? "true" : "false") +
            R"(, "single_word": false, "lstrip": false, "rstrip": false, "normalized": )" +
            (special ? "false" : "true") + "}";
  };
  for (std::size_t i = 0; i < count; ++i) {
    if (i % 4 == 0) {
      add("<|extra_" + std::to_string(i) + "|>", true);
    } else {
      add("word" + std::to_string(i * 2654435761u % 1000003u) + "x" + std::to_string(i), false);
    }
  }
  if (extra_bytes > 0) {
    std::string long_token(extra_bytes, 'a');
    for (std::size_t i = 0; i < extra_bytes; i += 7) long_token[i] = static_cast<char>('b' + i % 23);
    add(long_token, false);
  }
  return json + "]}";
}

double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_LoadManyAddedTokens(benchmark::State& state) {
  const std::string json = definition(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(talvorine::Tokenizer::from_json(json));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * state.range(0)));
}
BENCHMARK(BM_LoadManyAddedTokens)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_LoadLongAddedToken(benchmark::State& state) {
  const std::string json = definition(1, static_cast<std::size_t>(state.range(0)) << 20);
  for (auto _ : state) benchmark::DoNotOptimize(talvorine::Tokenizer::from_json(json));
  state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(BM_LoadLongAddedToken)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_EncodeWithManyAddedTokens(benchmark::State& state) {
  auto tok = talvorine::Tokenizer::from_json(definition(static_cast<std::size_t>(state.range(0))));
  std::string text;
  for (int i = 0; i < 200; ++i) text += "ab word" + std::to_string(i) + " <|extra_" + std::to_string(i * 4) + "|> ba ";
  for (auto _ : state) benchmark::DoNotOptimize(tok.encode(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_EncodeWithManyAddedTokens)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// One added token of n/2 "a" and a "c", over n "a": it almost matches at every
// position of the text. The encode alone is timed.
void BM_EncodeNearMissToken(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  auto tok = talvorine::Tokenizer::from_json(
      R"({"model": {"type": "BPE", "vocab": {"a": 0, "c": 1}, "merges": []}, "added_tokens": [{"id": 0, "content": ")" +
      std::string(n / 2, 'a') +
      R"(c", "special": false, "single_word": false, "lstrip": false, "rstrip": false, "normalized": true}]})");
  const std::string text(n, 'a');
  for (auto _ : state) benchmark::DoNotOptimize(tok.encode(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_EncodeNearMissToken)->Arg(80'000)->Arg(800'000)->Unit(benchmark::kMillisecond);

}  // namespace
