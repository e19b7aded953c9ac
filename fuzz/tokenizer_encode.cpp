// Encodes arbitrary input with each test definition or the load target's
// seed with 3,000 added tokens (the first byte picks one) and decodes the ids
// again.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "tokenizer/tokenizer.h"

namespace {
std::vector<talvorine::Tokenizer> tokenizers;  // filled once, before the first input

void load_all() {
  std::string dir = TALVORINE_FUZZ_SOURCE_DIR "/";
  for (const char* name :
       {"tests/fixtures/external/qwen3/tokenizer.json", "tests/fixtures/tokenizer/xlmr_unigram.json",
        "tests/fixtures/tokenizer/bert_wordpiece.json", "tests/fixtures/tokenizer/llama_bpe.json",
        "tests/fixtures/tokenizer/misc_bpe.json", "fuzz/corpus/tokenizer_load/many_added_tokens.json"}) {
    std::ifstream in(dir + name, std::ios::binary);
    if (!in) continue;
    std::ostringstream ss;
    ss << in.rdbuf();
    tokenizers.push_back(talvorine::Tokenizer::from_json(ss.str()));
  }
}
}  // namespace

// Loading the 11 MB definition takes seconds in this build: done here, before
// libFuzzer starts timing the first input against -timeout.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  load_all();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || tokenizers.empty()) return 0;
  const talvorine::Tokenizer& tok = tokenizers[data[0] % tokenizers.size()];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    auto enc = tok.encode(text);
    tok.decode(enc.ids);
    std::size_t half = text.size() / 2;
    tok.encode_pair(std::string_view(text).substr(0, half), std::string_view(text).substr(half));
  } catch (const talvorine::Error&) {
  }
  return 0;
}
