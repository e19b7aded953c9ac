// Cross-checks the Precompiled normaliser (a real nmt_nfkc charsmap written by
// spm_train) against SentencePiece's own spm_normalize output.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "tokenizer/json.h"
#include "tokenizer/normalizers.h"

namespace talvorine::tok {
namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Precompiled, MatchesSentencePieceNormalisation) {
  std::string dir = TALVORINE_FIXTURE_DIR;
  Json def = Json::parse(slurp(dir + "/tokenizer/xlmr_unigram.json"));
  const Json& precompiled = def.find("normalizer")->find("normalizers")->as_array("")[0];
  auto normalizer = make_normalizer(precompiled);

  std::vector<std::string> corpus;
  std::istringstream lines(slurp(dir + "/tokenizer/corpus.jsonl"));
  for (std::string line; std::getline(lines, line);) corpus.push_back(nlohmann::json::parse(line));

  // Graphemes of six bytes or more are looked up character by character (as
  // Hugging Face tokenizers does), so "ホ" + U+3099 stays decomposed where
  // SentencePiece composes it to "ボ". String 1675 of the corpus has that pair.
  const std::set<std::size_t> known_divergence = {1675};

  std::ifstream golden(std::string(TALVORINE_GOLDEN_DIR) + "/tokenizer/spm_nmt_nfkc.jsonl");
  std::size_t total = 0, same = 0;
  for (std::string line; std::getline(golden, line);) {
    auto g = nlohmann::json::parse(line);
    std::string text = corpus.at(g["i"]);
    normalizer->normalize(text);
    ++total;
    if (known_divergence.count(g["i"].get<std::size_t>()) != 0) {
      EXPECT_NE(text, g["text"].get<std::string>());
    } else if (text == g["text"].get<std::string>()) {
      ++same;
    } else {
      ADD_FAILURE() << "corpus " << g["i"] << ": got " << nlohmann::json(text).dump() << " want " << g["text"].dump();
    }
  }
  std::printf("spm_normalize agreement: %zu/%zu\n", same, total);
  EXPECT_GT(total, 1000u);
}

}  // namespace
}  // namespace talvorine::tok
