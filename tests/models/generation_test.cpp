// The language model on the fixture decoder. The embedding files written by
// each test script the generation: fed token r, the decoder chooses next[r].
// Token ids 0..255 of the fixture tokenizer are single bytes; 10 is "\n",
// the last token of every chat prompt, so next[10] is the first choice.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <random>
#include <set>
#include <thread>

#include "models/generation.h"
#include "models/piece_decoder.h"
#include "models/qwen_llm_adapter.h"
#include "platform/error.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "support/model_fixtures.h"
#include "support/recorded_log.h"

namespace talvorine {
namespace {

using Chain = std::map<std::uint32_t, std::uint32_t>;
using testing::ScratchDir;

std::shared_ptr<QwenLlmAdapter> load_adapter(const ScratchDir& dir, const Chain& chain) {
  testing::make_qwen_folder(dir.path().string(), chain);
  auto adapter = std::make_shared<QwenLlmAdapter>(dir.file("llmmodel.onnx"), dir.file("visionmodel.onnx"),
                                                  dir.file("tokenizer.json"), LogSink());
  return adapter;
}

std::vector<std::string> drain(ChatStream stream) {
  std::vector<std::string> pieces;
  while (auto p = stream.next()) pieces.push_back(std::move(*p));
  return pieces;
}

std::vector<std::string> chat(const QwenLlmAdapter& adapter, CancelFlag flag = {}) {
  return drain(adapter.stream_chat({{"user", "hi"}}, "Be concise.", std::move(flag)));
}

struct GenerationTest : ::testing::Test {
  Runtime runtime{4};
  ScratchDir dir;
};

TEST(ChatPrompt, Layout) {
  EXPECT_EQ(build_chat_prompt({}, "S"), "<|im_start|>system\nS<|im_end|>\n<|im_start|>assistant\n");
  EXPECT_EQ(build_chat_prompt({{"user", " a\n"}, {"assistant", ""}}, ""),
            "<|im_start|>system\n<|im_end|>\n<|im_start|>user\n a\n<|im_end|>\n<|im_start|>assistant\n"
            "<|im_end|>\n<|im_start|>assistant\n");
}

TEST(PieceDecoder, WithoutADecoderEachIdIsItsOwnText) {
  // Decoding ids together would join their tokens with blanks.
  const Tokenizer tok =
      Tokenizer::from_json(R"({"model":{"type":"BPE","vocab":{"ab":0,"c":1,"\u0120d":2},"merges":[]}})");
  ASSERT_FALSE(tok.has_decoder());
  PieceDecoder decoder(tok);
  EXPECT_EQ(decoder.push(0), "ab");
  EXPECT_EQ(decoder.push(1), "c");
  EXPECT_EQ(decoder.push(2), "\u0120d");
  EXPECT_EQ(decoder.push(99), "");  // not in the vocabulary
  EXPECT_EQ(decoder.finish(), "");
}

TEST_F(GenerationTest, StreamsTheChosenTokensInOrder) {
  // \n -> "hello" (a merged token) -> " " -> "H" -> "i" -> end of turn.
  auto adapter = load_adapter(dir, {{10, 259}, {259, 32}, {32, 72}, {72, 105}, {105, 151645}});
  EXPECT_EQ(chat(*adapter), (std::vector<std::string>{"hello", " ", "H", "i"}));
}

TEST_F(GenerationTest, StopIdsEndTheStreamWithoutBeingSent) {
  for (std::uint32_t stop : {kEosTokenId, kImEndTokenId}) {
    ScratchDir d;
    EXPECT_TRUE(chat(*load_adapter(d, {{10, stop}})).empty()) << stop;
    ScratchDir d2;
    EXPECT_EQ(chat(*load_adapter(d2, {{10, 65}, {65, stop}})), std::vector<std::string>{"A"}) << stop;
  }
  // A special token other than the stop ids is sent like any other.
  auto adapter = load_adapter(dir, {{10, 151644}});
  EXPECT_EQ(chat(*adapter), std::vector<std::string>{"<|im_start|>"});
}

TEST_F(GenerationTest, StopsAfterOneHundredSteps) {
  auto adapter = load_adapter(dir, {{10, 65}, {65, 65}});
  const auto pieces = chat(*adapter);
  EXPECT_EQ(pieces, std::vector<std::string>(kMaxNewTokens, "A"));
}

TEST_F(GenerationTest, CharactersSpanningTokensArriveWhole) {
  // "₹" is E2 82 B9 and "ए" E0 A4 8F, one byte per token.
  auto adapter = load_adapter(
      dir,
      {{10, 0xE2}, {0xE2, 0x82}, {0x82, 0xB9}, {0xB9, 32}, {32, 0xE0}, {0xE0, 0xA4}, {0xA4, 0x8F}, {0x8F, 151643}});
  const auto pieces = chat(*adapter);
  EXPECT_EQ(pieces, (std::vector<std::string>{"₹", " ", "ए"}));
}

TEST_F(GenerationTest, AnIncompleteCharacterAtTheEndIsStillSent) {
  auto adapter = load_adapter(dir, {{10, 65}, {65, 0xE2}, {0xE2, 0x82}, {0x82, 151645}});
  const auto pieces = chat(*adapter);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0], "A");
  EXPECT_EQ(pieces[1], adapter->tokenizer()->decode({0xE2, 0x82}));
  EXPECT_TRUE(is_valid_utf8(pieces[1]));
}

TEST_F(GenerationTest, PiecesConcatenateToTheDecodingOfAllIds) {
  // Random byte chains: every piece valid UTF-8, their concatenation the decoding of the whole sequence.
  std::mt19937 rng(7);
  for (int round = 0; round < 6; ++round) {
    ScratchDir d;
    Chain chain;
    std::vector<std::uint32_t> ids;
    std::uint32_t cur = 10;
    std::set<std::uint32_t> used{10};
    for (int i = 0; i < 30; ++i) {
      std::uint32_t next;
      do next = 11 + rng() % 249;
      while (used.count(next));  // each token once, so the chain is a path
      used.insert(next);
      chain[cur] = next;
      ids.push_back(next);
      cur = next;
    }
    chain[cur] = kImEndTokenId;
    auto adapter = load_adapter(d, chain);
    std::string joined;
    for (const auto& p : chat(*adapter)) {
      EXPECT_TRUE(is_valid_utf8(p));
      EXPECT_FALSE(p.empty());
      joined += p;
    }
    EXPECT_EQ(joined, adapter->tokenizer()->decode(ids));
  }
}

TEST_F(GenerationTest, AFlagSetBeforeTheStartYieldsNothing) {
  auto adapter = load_adapter(dir, {{10, 65}, {65, 65}});
  CancelFlag flag;
  flag.set();
  EXPECT_TRUE(chat(*adapter, flag).empty());

  GenerationTimings timings;
  auto [tx, rx] = bounded_channel<std::string>(kStreamCapacity);
  run_generation({1, 2, 10}, flag, adapter->embeddings(), adapter->llm_session(), adapter->tokenizer(), tx, LogSink(),
                 {}, &timings);
  EXPECT_EQ(timings.steps, 0);
}

TEST_F(GenerationTest, AFlagSetMidwayEndsTheStream) {
  auto adapter = load_adapter(dir, {{10, 65}, {65, 65}});
  CancelFlag flag;
  ChatStream stream = adapter->stream_chat({{"user", "x"}}, "s", flag);
  ASSERT_EQ(stream.next(), std::optional<std::string>("A"));
  flag.set();
  std::size_t rest = 0;
  while (stream.next()) ++rest;
  EXPECT_LT(rest, kMaxNewTokens - 1u);
}

TEST_F(GenerationTest, DroppingTheStreamWhileTheChannelIsFullEndsTheTask) {
  auto adapter = load_adapter(dir, {{10, 65}, {65, 65}});
  auto [tx, rx] = bounded_channel<std::string>(kStreamCapacity);
  // Full before the task starts: its first send waits for room, however long
  // its first step takes on this machine.
  for (std::size_t i = 0; i < kStreamCapacity; ++i) ASSERT_TRUE(tx.send("x"));
  auto task = std::async(std::launch::async, [&, tx = tx] {
    GenerationTimings timings;
    run_generation({1, 10}, CancelFlag(), adapter->embeddings(), adapter->llm_session(), adapter->tokenizer(), tx,
                   LogSink(), {}, &timings);
    return timings.steps;
  });
  // The pause is not needed for correctness (a send after the drop fails at
  // once); it makes the wake-up of the waiting send the path usually taken.
  ASSERT_EQ(task.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout)
      << "a send went through a full channel";
  { auto gone = std::move(rx); }
  ASSERT_EQ(task.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(task.get(), 1);  // the first step's send finds the receiver gone
}

TEST_F(GenerationTest, AFailingRunLogsOneWarningAndEndsTheStream) {
  // The reranker graph as the decoder: the run refuses the decoder's inputs.
  testing::make_qwen_folder(dir.path().string(), {{10, 65}});
  testing::copy_file(testing::model_fixture("reranker/model.onnx"), dir.file("llmmodel.onnx"));
  testing::RecordedLog log;
  QwenLlmAdapter adapter(dir.file("llmmodel.onnx"), "", dir.file("tokenizer.json"), log.sink());
  EXPECT_TRUE(chat(adapter).empty());
  const std::string err = log.warnings();
  EXPECT_TRUE(err.starts_with("Qwen forward step error: ")) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(GenerationTest, PromptThatCannotBeEncodedFails) {
  auto adapter = load_adapter(dir, {{10, 65}});
  try {
    adapter->stream_chat({{"user", "bad \xFF"}}, "s", CancelFlag());
    ADD_FAILURE() << "expected an error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "Tokenization failed");
    EXPECT_EQ(e.causes().size(), 1u);
  }
}

}  // namespace
}  // namespace talvorine
