// The 4-bit embedding table and the language-model adapter's construction.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "models/qwen_llm_adapter.h"
#include "platform/error.h"
#include "support/model_fixtures.h"
#include "support/recorded_log.h"
#include "support/test_system.h"

namespace talvorine {
namespace {

using testing::ScratchDir;

// Appends the raw host-order bytes of each float, four per value, to build a scales file for the
// loader.
std::string float_bytes(std::initializer_list<float> values) {
  std::string out;
  for (float v : values) {
    char b[4];
    std::memcpy(b, &v, 4);
    out.append(b, 4);
  }
  return out;
}

// Each byte holds two 4-bit weights, low nibble first. A weight is (nibble - 8) times its block's
// scale, so 0x0F decodes to 7 then -8, 0xF0 to -8 then 7, and 0x88 to zeros.
TEST(Q4EmbeddingTable, NibbleOrderAndScale) {
  Q4EmbeddingTable t;
  // A row is 768 bytes, or 1536 weights, with 48 scales. Each scale covers one block of 16 bytes,
  // which is 32 weights.
  t.packed.assign(768, 0x88);
  t.packed[0] = 0x0F;
  t.packed[1] = 0xF0;
  t.packed[16] = 0x9A;  // block 1
  t.scales.assign(48, 1.0f);
  t.scales[1] = 0.5f;
  const auto e = t.embed_token(0);
  ASSERT_EQ(e.size(), kHiddenSize);
  EXPECT_EQ(e[0], 7.0f);
  EXPECT_EQ(e[1], -8.0f);
  EXPECT_EQ(e[2], -8.0f);
  EXPECT_EQ(e[3], 7.0f);
  EXPECT_EQ(e[4], 0.0f);
  EXPECT_EQ(e[32], 1.0f);  // (0xA - 8) x 0.5
  EXPECT_EQ(e[33], 0.5f);  // (0x9 - 8) x 0.5
}

// Row 1 is only partly present: its bytes stop after 100 (200 weights), and its scales stop after
// block 1. From block 2 on, the default scale 0.01 applies, so 0x99 gives (9 - 8) x 0.01. Missing
// bytes decode to 0, and row 2, which is wholly absent, is all zeros.
TEST(Q4EmbeddingTable, ShortTablesFillTheGaps) {
  Q4EmbeddingTable t;
  t.packed.assign(768 + 100, 0x99);  // row 1 ends inside block 6 (bytes 0..99)
  t.scales.assign(48 + 2, 2.0f);     // row 1 has scales for blocks 0 and 1 only
  const auto row1 = t.embed_token(1);
  EXPECT_EQ(row1[0], 2.0f);
  EXPECT_EQ(row1[64], 0.01f);   // block 2: default scale
  EXPECT_EQ(row1[199], 0.01f);  // last weight of byte 99
  EXPECT_EQ(row1[200], 0.0f);   // past the packed bytes
  EXPECT_EQ(row1[1535], 0.0f);
  EXPECT_EQ(t.embed_token(2), std::vector<float>(kHiddenSize, 0.0f));
}

// The placeholder has the full size: 116686848 / 768 = 151936 rows, with 48 scales each, and every
// weight is zero. Any id at or past the last row, up to the largest uint64, reads the last row.
TEST(Q4EmbeddingTable, IdsPastTheLastRowUseIt) {
  Q4EmbeddingTable t = Q4EmbeddingTable::placeholder();
  EXPECT_EQ(t.packed.size(), 116686848u);
  EXPECT_EQ(t.scales.size(), 7292928u);
  EXPECT_EQ(t.embed_token(0), std::vector<float>(kHiddenSize, 0.0f));
  // Marks the last row so that clamped lookups can be told apart from row 0.
  t.packed[(kEmbedRows - 1) * 768] = 0x0F;
  const auto last = t.embed_token(kEmbedRows - 1);
  EXPECT_EQ(last[0], 7.0f * kPlaceholderBlockScale);
  for (std::uint64_t id : {std::uint64_t{151936}, std::uint64_t{200000}, std::numeric_limits<std::uint64_t>::max()}) {
    EXPECT_EQ(t.embed_token(id), last) << id;
  }
}

// The loader accepts files of any length. Ten bytes make 20 weights, and a 6-byte scales file
// yields one float, with the 2 trailing bytes dropped. With scale 3.0, 0x0F gives 7 x 3 = 21 and
// -8 x 3 = -24; weight 20 has no byte and is 0.
TEST(Q4EmbeddingTable, LoadsTruncatedFiles) {
  ScratchDir dir;
  testing::write_file(dir.file("q4"), std::string(10, '\x0F'));
  testing::write_file(dir.file("scales"), float_bytes({3.0f}) + "\x01\x02");  // 6 bytes: one scale
  const Q4EmbeddingTable t = Q4EmbeddingTable::load(dir.file("q4"), dir.file("scales"));
  EXPECT_EQ(t.packed.size(), 10u);
  ASSERT_EQ(t.scales.size(), 1u);
  const auto e = t.embed_token(0);
  EXPECT_EQ(e[0], 21.0f);
  EXPECT_EQ(e[19], -24.0f);
  EXPECT_EQ(e[20], 0.0f);
}

// Keeps the info log in out whether construction succeeds or throws, so tests can check the
// progress lines printed before a failure. On success, warnings must be empty.
struct AdapterTest : ::testing::Test {
  ScratchDir dir;
  std::string out;  // the progress lines of the last build
  std::shared_ptr<QwenLlmAdapter> build(const std::string& vision) {
    testing::RecordedLog log;
    try {
      auto a =
          std::make_shared<QwenLlmAdapter>(dir.file("llmmodel.onnx"), vision, dir.file("tokenizer.json"), log.sink());
      out = log.info();
      EXPECT_EQ(log.warnings(), "");
      return a;
    } catch (...) {
      out = log.info();
      throw;
    }
  }
};

// The fixture's embedding file holds 11 full rows of 768 bytes.
TEST_F(AdapterTest, PrintsProgressAndLoadsEverything) {
  testing::make_qwen_folder(dir.path().string(), {{10, 65}});
  auto a = build(dir.file("visionmodel.onnx"));
  EXPECT_EQ(out, "Initializing Qwen Multimodal LLM (Brain + Vision + OCR Core)...\n - LLM Brain Model: " +
                     dir.file("llmmodel.onnx") + "\n - Loading Qwen Vision Model: " + dir.file("visionmodel.onnx") +
                     "\n");
  EXPECT_TRUE(a->has_vision_session());
  EXPECT_EQ(a->embeddings()->packed.size(), 11u * 768);
}

// With an empty vision path, the vision step and its progress line are skipped. A corrupt vision
// file is not fatal either: it is reported on an info line and leaves no vision session.
TEST_F(AdapterTest, VisionModelIsOptional) {
  testing::make_qwen_folder(dir.path().string(), {{10, 65}});
  EXPECT_FALSE(build("")->has_vision_session());
  EXPECT_EQ(out.find("Loading Qwen Vision"), std::string::npos);
  testing::write_file(dir.file("visionmodel.onnx"), "corrupt");
  EXPECT_FALSE(build(dir.file("visionmodel.onnx"))->has_vision_session());
  EXPECT_NE(out.find("\n \u2139\uFE0F Vision Core model load warning: "), std::string::npos) << out;
}

// Without the scales file, the adapter uses the full-size placeholder, so every id embeds to
// zeros. The embedding extraction line is the last progress line.
TEST_F(AdapterTest, MissingEmbeddingFilesGiveTheFullSizePlaceholder) {
  testing::make_qwen_folder(dir.path().string(), {{10, 65}});
  std::filesystem::remove(dir.file("embed_scales.bin"));
  auto a = build("");
  EXPECT_TRUE(out.ends_with("Extracting embedding lookup weights for Qwen...\n")) << out;
  EXPECT_EQ(a->embeddings()->packed.size(), kEmbedRows * 768);
  EXPECT_EQ(a->embeddings()->embed_token(10), std::vector<float>(kHiddenSize, 0.0f));
}

// Unlike the missing scales file above, a directory in place of the packed file is a read error
// that propagates.
TEST_F(AdapterTest, UnreadableEmbeddingFileFails) {
  testing::make_qwen_folder(dir.path().string(), {{10, 65}});
  std::filesystem::remove(dir.file("embed_q4.bin"));
  std::filesystem::create_directory(dir.file("embed_q4.bin"));
  try {
    build("");
    ADD_FAILURE() << "expected an error";
  } catch (const Error& e) {
    EXPECT_TRUE(testing::is_directory_read_error(e.message())) << e.message();
  }
}

// A broken tokenizer.json fails with one cause unless vocab.json and merges.txt are present. With
// them a BPE tokenizer is built, and the merge "a b" makes "ab" encode to id 2. A merges line with
// more than two parts fails with a different message.
TEST_F(AdapterTest, TokenizerFallsBackToVocabAndMerges) {
  testing::make_qwen_folder(dir.path().string(), {{10, 65}});
  testing::write_file(dir.file("tokenizer.json"), "{broken");
  try {
    build("");
    ADD_FAILURE() << "expected an error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "Failed to load tokenizer");
    EXPECT_EQ(e.causes().size(), 1u);
  }
  testing::write_file(dir.file("vocab.json"), R"({"a": 0, "b": 1, "ab": 2})");
  testing::write_file(dir.file("merges.txt"), "#version: 0.2\na b\n");
  auto a = build("");
  EXPECT_EQ(a->tokenizer()->encode("ab").ids, std::vector<std::uint32_t>{2});
  testing::write_file(dir.file("merges.txt"), "a b c d\n");
  try {
    build("");
    ADD_FAILURE() << "expected an error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "BPE load failed");
    EXPECT_EQ(e.causes().size(), 1u);
  }
}

// A decoder file that is not a model throws after the first two progress lines, before any vision
// or embedding step prints.
TEST_F(AdapterTest, CorruptDecoderFailsWithTheRuntimeMessage) {
  testing::write_file(dir.file("llmmodel.onnx"), "corrupt");
  EXPECT_THROW(build(""), Error);
  EXPECT_EQ(out, "Initializing Qwen Multimodal LLM (Brain + Vision + OCR Core)...\n - LLM Brain Model: " +
                     dir.file("llmmodel.onnx") + "\n");
}

}  // namespace
}  // namespace talvorine
