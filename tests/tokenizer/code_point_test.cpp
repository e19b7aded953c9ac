// Every code point c encoded as "A{c}b {c}" against the reference
// implementation (tools/tokenizer/sweep.mjs): the goldens hold the code points
// whose classes or normalisation differ between the reference and ICU or the
// regex engine, and a sample of the rest. tools/tokenizer/sweep.sh points
// TALVORINE_TOKENIZER_SWEEP_DIR at a sweep of all of planes 0-3 and 14.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/text.h"
#include "tokenizer/tokenizer.h"

namespace talvorine {
namespace {

struct Definition {
  const char* name;
  const char* path;  // under the fixture folder
};

constexpr Definition kDefinitions[] = {
    {"qwen3", "external/qwen3/tokenizer.json"},
    {"llama_bpe", "tokenizer/llama_bpe.json"},
    {"xlmr_unigram", "tokenizer/xlmr_unigram.json"},
    {"bert_wordpiece", "tokenizer/bert_wordpiece.json"},
};

std::string sweep_dir() {
  const char* dir = std::getenv("TALVORINE_TOKENIZER_SWEEP_DIR");
  return dir != nullptr ? dir : std::string(TALVORINE_GOLDEN_DIR) + "/tokenizer/code_points";
}

class CodePointSweep : public testing::TestWithParam<Definition> {};

TEST_P(CodePointSweep, AgreesWithReference) {
  const Definition& def = GetParam();
  Tokenizer tok = Tokenizer::from_file(std::string(TALVORINE_FIXTURE_DIR) + "/" + def.path);
  std::ifstream in(sweep_dir() + "/" + def.name + ".jsonl");
  ASSERT_TRUE(in) << def.name;
  const char* mismatch_file = std::getenv("TALVORINE_TOKENIZER_SWEEP_MISMATCHES");
  std::ofstream mismatches;
  if (mismatch_file != nullptr) mismatches.open(mismatch_file, std::ios::app);
  std::size_t total = 0, agree = 0;
  int reported = 0;
  for (std::string line; std::getline(in, line);) {
    auto g = nlohmann::json::parse(line);
    auto cp = g["cp"].get<char32_t>();
    std::string c;
    append_utf8(c, cp);
    Encoding enc = tok.encode("A" + c + "b " + c);
    // The reference side is written without padding.
    std::vector<std::uint32_t> ids;
    for (std::size_t k = 0; k < enc.ids.size(); ++k) {
      if (enc.attention_mask[k] != 0) ids.push_back(enc.ids[k]);
    }
    ++total;
    if (ids == g["ids"].get<std::vector<std::uint32_t>>()) {
      ++agree;
      continue;
    }
    if (mismatches.is_open()) mismatches << static_cast<std::uint32_t>(cp) << '\n';
    if (reported++ < 10) {
      ADD_FAILURE() << def.name << " U+" << std::hex << static_cast<std::uint32_t>(cp) << std::dec << ": got "
                    << nlohmann::json(ids).dump() << ", want " << g["ids"].dump();
    }
  }
  std::printf("%s: %zu/%zu code points agree\n", def.name, agree, total);
  EXPECT_GT(total, 0u);
  EXPECT_EQ(agree, total);
}

INSTANTIATE_TEST_SUITE_P(Definitions, CodePointSweep, testing::ValuesIn(kDefinitions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace talvorine
