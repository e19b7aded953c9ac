// The cross-encoder reranker on the fixture graph, whose logit for a pair is
// the sum of its words' weights: alpha 1, beta 2, gamma -1, zero 0, nan NaN,
// inf +inf, sink -100; "boom" is past the weight table, so its run fails.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "models/bge_reranker_adapter.h"
#include "platform/error.h"
#include "platform/format.h"
#include "support/model_fixtures.h"
#include "support/recorded_log.h"

namespace talvorine {
namespace {

using testing::model_fixture;
using testing::RecordedLog;
using testing::ScratchDir;

// Scores are compared with exact equality, so this float computation has to match the adapter's
// bit for bit.
float sigmoid(float x) { return 1.0f / (1.0f + std::exp(-x)); }

// Loaded on the first call and never freed; every test that only reads it shares it.
const BgeRerankerAdapter& fixture_reranker() {
  static const BgeRerankerAdapter* adapter = new BgeRerankerAdapter(model_fixture("reranker/model.onnx"), LogSink());
  return *adapter;
}

std::vector<std::string> texts(const std::vector<ScoredChunk>& chunks) {
  std::vector<std::string> out;
  for (const auto& c : chunks) out.push_back(c.text);
  return out;
}

// Construction logs two info lines, the second naming the model path, and no warnings.
TEST(Reranker, LogsItsStartLinesAndLoads) {
  RecordedLog log;
  const std::string path = model_fixture("reranker/model.onnx");
  BgeRerankerAdapter adapter(path, log.sink());
  EXPECT_EQ(log.info(), "Initializing BGE Reranker Model...\n - Model Path: " + path + "\n");
  EXPECT_EQ(log.warnings(), "");
}

// A score is the sigmoid of the summed word weights: "alpha beta" is 1 + 2 = 3, beta 2, alpha 1,
// gamma -1. Results are sorted highest first.
TEST(Reranker, OrdersByScoreHighestFirst) {
  auto ranked = fixture_reranker().rerank("query", {"alpha", "beta", "gamma", "alpha beta"});
  ASSERT_EQ(ranked.size(), 4u);
  EXPECT_EQ(texts(ranked), (std::vector<std::string>{"alpha beta", "beta", "alpha", "gamma"}));
  EXPECT_EQ(ranked[0].score, sigmoid(3.0f));
  EXPECT_EQ(ranked[1].score, sigmoid(2.0f));
  EXPECT_EQ(ranked[2].score, sigmoid(1.0f));
  EXPECT_EQ(ranked[3].score, sigmoid(-1.0f));
}

TEST(Reranker, QueryWordsCountAndSeparatorIsAlwaysPresent) {
  // "alpha" in the query adds 1 to every pair; empty texts still form "</s></s>".
  auto ranked = fixture_reranker().rerank("alpha", {"", "beta"});
  EXPECT_EQ(texts(ranked), (std::vector<std::string>{"beta", ""}));
  EXPECT_EQ(ranked[0].score, sigmoid(3.0f));
  EXPECT_EQ(ranked[1].score, sigmoid(1.0f));
  auto both_empty = fixture_reranker().rerank("", {""});
  ASSERT_EQ(both_empty.size(), 1u);
  // An empty query and an empty text sum to a logit of 0, and sigmoid(0) is 0.5.
  EXPECT_EQ(both_empty[0].score, 0.5f);
}

// "zero alpha" ties both "alpha" entries at a logit of 1. All three are kept, in their input
// order, so tied entries are never reordered.
TEST(Reranker, EqualScoresAndDuplicatesKeepInputOrder) {
  auto ranked = fixture_reranker().rerank("q", {"alpha", "zero alpha", "gamma", "alpha", "beta"});
  EXPECT_EQ(texts(ranked), (std::vector<std::string>{"beta", "alpha", "zero alpha", "alpha", "gamma"}));
}

// An infinite logit maps to exactly 1.0, and -100 maps to exactly 0.0.
TEST(Reranker, ExtremeLogits) {
  auto ranked = fixture_reranker().rerank("q", {"sink", "inf", "alpha"});
  EXPECT_EQ(texts(ranked), (std::vector<std::string>{"inf", "alpha", "sink"}));
  EXPECT_EQ(ranked[0].score, 1.0f);
  EXPECT_EQ(ranked[2].score, 0.0f);  // e^100 overflows in 32-bit arithmetic
}

// A NaN score neither beats nor loses to a neighbour, so it stays where it was. In the second list
// it stays first while beta and gamma still swap.
TEST(Reranker, NanScoreComparesEqualToEverything) {
  auto ranked = fixture_reranker().rerank("q", {"alpha", "nan", "beta"});
  EXPECT_EQ(texts(ranked), (std::vector<std::string>{"alpha", "nan", "beta"}));
  EXPECT_TRUE(std::isnan(ranked[1].score));
  auto nan_first = fixture_reranker().rerank("q", {"nan", "gamma", "beta"});
  EXPECT_EQ(texts(nan_first), (std::vector<std::string>{"nan", "beta", "gamma"}));
}

// An empty list gives an empty result, and a single candidate comes back as it was.
TEST(Reranker, EmptyAndSingleLists) {
  EXPECT_TRUE(fixture_reranker().rerank("q", {}).empty());
  auto one = fixture_reranker().rerank("q", {"gamma"});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].text, "gamma");
}

// A run fails for a document containing "boom" or text that is not valid UTF-8. Such a document
// scores 0 and ranks below beta (sigmoid 2) and gamma (sigmoid -1, about 0.27), and the zeros keep
// their input order.
TEST(Reranker, FailedDocumentsScoreZeroAndKeepTheirOrder) {
  const std::string invalid_utf8 = "alpha \xFF";
  auto ranked = fixture_reranker().rerank("q", {"boom", "gamma", invalid_utf8, "beta", "boom alpha"});
  EXPECT_EQ(texts(ranked), (std::vector<std::string>{"beta", "gamma", "boom", invalid_utf8, "boom alpha"}));
  EXPECT_EQ(ranked[2].score, 0.0f);
  EXPECT_EQ(ranked[3].score, 0.0f);
  EXPECT_EQ(ranked[4].score, 0.0f);
}

// A graph with other inputs still loads, but each run fails, so every score is 0 and the input
// order stands.
TEST(Reranker, GraphWithOtherInputsScoresEverythingZero) {
  ScratchDir dir;
  testing::copy_file(model_fixture("reranker/wrong_inputs.onnx"), dir.file("model.onnx"));
  testing::copy_file(model_fixture("reranker/tokenizer.json"), dir.file("tokenizer.json"));
  BgeRerankerAdapter adapter(dir.file("model.onnx"), LogSink());
  auto ranked = adapter.rerank("q", {"gamma", "beta", "alpha"});
  EXPECT_EQ(texts(ranked), (std::vector<std::string>{"gamma", "beta", "alpha"}));
  for (const auto& c : ranked) EXPECT_EQ(c.score, 0.0f);
}

// The tokenizer is looked for as tokenizer.json beside the model. If it is missing, the error
// quotes that path and has one cause, "cannot open …". A model file that is not a graph fails with
// the runtime's own message and no cause, after the start lines have been logged.
TEST(Reranker, ConstructorErrors) {
  ScratchDir dir;
  // A model without its tokenizer.
  testing::copy_file(model_fixture("reranker/model.onnx"), dir.file("m/model.onnx"));
  RecordedLog log;
  try {
    BgeRerankerAdapter adapter(dir.file("m/model.onnx"), log.sink());
    ADD_FAILURE() << "expected an error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(),
              "Failed to load BGE Reranker tokenizer from " +
                             talvorine::quoted((dir.path() / "m" / "tokenizer.json").string()));
    EXPECT_EQ(e.causes().size(), 1u);
    EXPECT_TRUE(e.one_line().starts_with(e.message() + ": cannot open ")) << e.one_line();
  }
  // A model file that is not a graph: the runtime's message, after the start lines.
  testing::write_file(dir.file("bad/model.onnx"), "not a model");
  try {
    BgeRerankerAdapter adapter(dir.file("bad/model.onnx"), log.sink());
    ADD_FAILURE() << "expected an error";
  } catch (const Error& e) {
    EXPECT_FALSE(e.message().empty());
    EXPECT_TRUE(e.causes().empty());
  }
  const std::string out = log.info();
  EXPECT_NE(out.find(" - Model Path: " + dir.file("bad/model.onnx") + "\n"), std::string::npos);
}

// Four threads call rerank twenty times each on one copy of the shared adapter, and every thread
// must end with the same order.
TEST(Reranker, ConcurrentCallsShareTheSession) {
  const BgeRerankerAdapter copy = fixture_reranker();
  std::vector<std::jthread> threads;
  std::vector<std::vector<std::string>> results(4);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) results[t] = texts(copy.rerank("q", {"gamma", "alpha", "beta"}));
    });
  }
  // Destroying each jthread joins it, so every result is written before the checks read it.
  threads.clear();
  for (const auto& r : results) EXPECT_EQ(r, (std::vector<std::string>{"beta", "alpha", "gamma"}));
}

}  // namespace
}  // namespace talvorine
