// Loading errors, the bare BPE tokenizer from vocab.json + merges.txt, and
// encoding guards that the golden corpora do not reach.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/error.h"
#include "tokenizer/tokenizer.h"

namespace talvorine {
namespace {

using ::testing::HasSubstr;

std::string load_error(const std::string& json) {
  try {
    Tokenizer::from_json(json);
  } catch (const Error& e) {
    return e.message();
  }
  return "(loaded)";
}

constexpr const char* kTinyModel =
    R"("model": {"type": "BPE", "vocab": {"a": 0, "b": 1, "ab": 2}, "merges": ["a b"]})";

std::string with(const std::string& field) { return "{" + field + ", " + kTinyModel + "}"; }

TEST(TokenizerLoading, NamesUnsupportedComponents) {
  struct Case {
    std::string json;
    std::string expected;
  } cases[] = {
      {with(R"("normalizer": {"type": "ByteLevel"})"), "unsupported normalizer: \"ByteLevel\""},
      {with(R"("normalizer": {"type": "Sequence", "normalizers": [{"type": "NFC"}, {"type": "Nmt"}]})"),
       "unsupported normalizer: \"Nmt\""},
      {with(R"("pre_tokenizer": {"type": "UnicodeScripts"})"), "unsupported pre-tokenizer: \"UnicodeScripts\""},
      {with(R"("post_processor": {"type": "Custom"})"), "unsupported post-processor: \"Custom\""},
      {with(R"("decoder": {"type": "CTC"})"), "unsupported decoder: \"CTC\""},
      {R"({"model": {"type": "WordLevel", "vocab": {}, "unk_token": "x"}})", "unsupported model: \"WordLevel\""},
      {R"({"model": {"type": "BPE", "vocab": {}, "merges": [], "dropout": 0.1}})", "dropout"},
  };
  for (const auto& c : cases) EXPECT_THAT(load_error(c.json), HasSubstr(c.expected)) << c.json;
}

TEST(TokenizerLoading, RejectsMalformedDefinitions) {
  const char* cases[] = {
      "",
      "{",
      "[]",
      R"({"normalizer": null})",                                                        // no model
      R"({"model": {"type": "BPE", "vocab": {"a": 0}, "merges": ["a b"]}})",            // merge out of vocabulary
      R"({"model": {"type": "BPE", "vocab": {"a": -1}, "merges": []}})",                // negative id
      R"({"model": {"type": "BPE", "vocab": {"a": 4294967296}, "merges": []}})",        // id beyond 32 bits
      R"({"model": {"type": "Unigram", "unk_id": 5, "vocab": [["a", -1.0]]}})",         // unk_id out of range
      R"({"model": {"type": "BPE", "vocab": {}, "merges": []}, "pre_tokenizer": {"type": "Split", "pattern": {"Regex": "("}, "behavior": "Isolated"}})",
      R"({"model": {"type": "BPE", "vocab": {}, "merges": []}, "normalizer": {"type": "Precompiled", "precompiled_charsmap": "AAAA"}})",
      "{\"model\": {\"type\": \"BPE\", \"vocab\": {\"\xff\": 0}, \"merges\": []}}",  // invalid UTF-8
  };
  for (const char* json : cases) EXPECT_NE(load_error(json), "(loaded)") << json;

  // Deep nesting is refused instead of exhausting the stack.
  std::string deep(100000, '[');
  EXPECT_THAT(load_error(deep), HasSubstr("nesting too deep"));
  std::string seq;
  for (int i = 0; i < 40; ++i) seq += R"({"type": "Sequence", "normalizers": [)";
  seq += R"({"type": "NFC"})";
  for (int i = 0; i < 40; ++i) seq += "]}";
  EXPECT_THAT(load_error(with("\"normalizer\": " + seq)), HasSubstr("nested too deeply"));
}

TEST(TokenizerLoading, AddedTokensOutsideTheVocabularyGetTheNextIds) {
  // Thousands of added tokens, with one the model knows ("ab") and one given
  // twice along the way: new tokens are numbered on from the largest id so far.
  std::string json = R"({"added_tokens": [)";
  for (int i = 0; i < 5000; ++i) {
    const std::string content = i == 100 ? "ab" : i == 200 ? "<t7>" : "<t" + std::to_string(i) + ">";
    json += (i ? "," : "") + (R"({"id": 0, "special": true, "content": ")" + content + R"("})");
  }
  const Tokenizer tok = Tokenizer::from_json(json + "], " + kTinyModel + "}");
  EXPECT_EQ(tok.token_to_id("<t0>"), 3u);
  EXPECT_EQ(tok.token_to_id("ab"), 2u);
  EXPECT_EQ(tok.token_to_id("<t7>"), 10u);
  EXPECT_EQ(tok.token_to_id("<t101>"), 103u);
  EXPECT_EQ(tok.token_to_id("<t4999>"), 5000u);
  EXPECT_EQ(tok.encode("<t7>ab<t4999>").ids, (std::vector<std::uint32_t>{10, 2, 5000}));
}

class BpeFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("tok_bpe_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& text) {
    auto path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(BpeFiles, BareTokenizerWithDefaults) {
  auto vocab = write("vocab.json", R"({"h": 0, "e": 1, "l": 2, "o": 3, " ": 4, "he": 5, "ll": 6, "hell": 7, "hello": 8})");
  auto merges = write("merges.txt", "#version: 0.2\nh e\nl l\nhe ll\nhell o\n");
  Tokenizer tok = Tokenizer::from_bpe_files(vocab, merges);
  // No pre-tokenizer: the whole text is one word; no unknown token: "x" is dropped;
  // no post-processor: no special tokens.
  EXPECT_EQ(tok.encode("hello").ids, (std::vector<std::uint32_t>{8}));
  EXPECT_EQ(tok.encode("hello hello").ids, (std::vector<std::uint32_t>{8, 4, 8}));
  EXPECT_EQ(tok.encode("hxo").ids, (std::vector<std::uint32_t>{0, 3}));
  EXPECT_EQ(tok.encode("hello").attention_mask, (std::vector<std::uint32_t>{1}));
  // No decoder: tokens joined by spaces; unknown ids give nothing.
  EXPECT_EQ(tok.decode({8, 4, 0}), "hello   h");
  EXPECT_EQ(tok.decode({999}), "");
  EXPECT_EQ(tok.token_to_id("hell"), 7u);
}

TEST_F(BpeFiles, BadFilesFail) {
  auto vocab = write("vocab.json", R"({"a": 0, "b": 1})");
  EXPECT_THROW(Tokenizer::from_bpe_files(vocab, write("m1.txt", "a b c\n")), Error);   // three tokens
  EXPECT_THROW(Tokenizer::from_bpe_files(vocab, write("m2.txt", "a b\n")), Error);     // "ab" missing
  EXPECT_THROW(Tokenizer::from_bpe_files(write("v.json", "[1]"), write("m3.txt", "")), Error);
  EXPECT_THROW(Tokenizer::from_bpe_files((dir_ / "missing.json").string(), write("m4.txt", "")), Error);
}

TEST(TokenizerEncoding, RejectsInvalidUtf8AndMissingUnknownToken) {
  Tokenizer tok = Tokenizer::from_json(
      R"({"model": {"type": "WordPiece", "vocab": {"a": 0}, "unk_token": "[UNK]"}, "pre_tokenizer": {"type": "WhitespaceSplit"}})");
  EXPECT_EQ(tok.encode("a a").ids, (std::vector<std::uint32_t>{0, 0}));
  EXPECT_THROW(tok.encode("b"), Error);           // the unknown token is not in the vocabulary
  EXPECT_THROW(tok.encode("a\xff"), Error);       // not UTF-8
}

TEST(TokenizerEncoding, RerankerPairTextOnXlmRoberta) {
  Tokenizer tok = Tokenizer::from_file(std::string(TALVORINE_FIXTURE_DIR) + "/tokenizer/xlmr_unigram.json");
  // "</s>" inside the text is the separator token itself; <s> ... </s> come from the post-processor.
  Encoding enc = tok.encode("</s></s>");
  EXPECT_EQ(enc.ids, (std::vector<std::uint32_t>{0, 2, 2, 2}));
  Encoding pair = tok.encode("What is ROCE?</s></s>ROCE rose.");
  EXPECT_EQ(pair.ids.front(), 0u);
  EXPECT_EQ(pair.ids.back(), 2u);
  EXPECT_EQ(std::count(pair.ids.begin(), pair.ids.end(), 2u), 3);
  EXPECT_EQ(pair.attention_mask, std::vector<std::uint32_t>(pair.ids.size(), 1));
}

}  // namespace
}  // namespace talvorine
