// Case-insensitive alternation over about 1 KB of commentary text, as the
// headline and commentary classifiers run it.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/regex.h"

namespace {

using talvorine::Regex;

constexpr const char* kPattern =
    "(?i)tax\\s+demand|gst\\s+notice|penalty|sebi\\s+order|show\\s+cause|litigation|"
    "search\\s+and\\s+seizure";

// About 1 KB of text; with `tail` appended at the very end.
std::string text_of_1kb(const std::string& tail) {
  const std::string sentence =
      "The company reported steady revenue growth of 12% in the quarter, "
      "with margins at 8.5% and an order book of ₹1,200 crore. ";
  std::string text;
  while (text.size() + sentence.size() + tail.size() <= 1024) text += sentence;
  text += tail;
  return text;
}

// Runs `op(regex, text)` on the 1 KB text that ends with `tail`.
template <typename Op>
void run(benchmark::State& state, const char* tail, Op op) {
  const Regex re = Regex::builtin(kPattern);
  const std::string text = text_of_1kb(tail);
  for (auto _ : state) benchmark::DoNotOptimize(op(re, text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_IsMatch(benchmark::State& state, const char* tail) {
  run(state, tail, [](const Regex& re, const std::string& text) { return re.is_match(text); });
}
BENCHMARK_CAPTURE(BM_IsMatch, miss, "");
BENCHMARK_CAPTURE(BM_IsMatch, hit_at_end, "GST Notice");

void BM_Find(benchmark::State& state, const char* tail) {
  run(state, tail, [](const Regex& re, const std::string& text) { return re.find(text); });
}
BENCHMARK_CAPTURE(BM_Find, hit_at_end, "Show Cause");

}  // namespace
