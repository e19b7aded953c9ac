// Small definitions that each show one behaviour of the whole pipeline, with
// ids and decodes written by the reference implementation
// (tools/tokenizer/make_pipeline_goldens.mjs): the unknown piece of a Unigram
// model without one, added tokens that normalize to nothing, truncation that
// stops the model early, Metaspace's first piece, empty text, WordLevel
// models, template special tokens, and the decoding of normalized added tokens.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "golden_lines.h"
#include "platform/error.h"
#include "tokenizer/tokenizer.h"

namespace talvorine {
namespace {

using Ids = std::vector<std::uint32_t>;

TEST(PipelineParity, IdsAndDecodesAreTheReferences) {
  std::size_t definitions = 0, texts = 0, chosen = 0;
  for (const nlohmann::json& d : test::golden_lines("parity_pipeline")) {
    SCOPED_TRACE(d["what"].get<std::string>());
    ++definitions;
    if (d.value("load_error", false)) {
      EXPECT_THROW(Tokenizer::from_json(d["definition"].dump()), Error);
      continue;
    }
    const Tokenizer tok = Tokenizer::from_json(d["definition"].dump());
    for (const auto& c : d["cases"]) {
      const std::string text = c["text"];
      SCOPED_TRACE(nlohmann::json(text).dump());
      ++texts;
      if (c.value("error", false)) {
        EXPECT_THROW(tok.encode(text), Error);
        continue;
      }
      if (c.contains("chosen")) {
        // The reference panics here or encodes some input twice; these ids
        // are ours, with each byte of the input in one token.
        ++chosen;
        EXPECT_EQ(tok.encode(text).ids, c["chosen"].get<Ids>());
        continue;
      }
      const Encoding enc = tok.encode(text);
      const Ids ids = c["ids"].get<Ids>();
      EXPECT_EQ(enc.ids, ids);
      EXPECT_EQ(enc.attention_mask, c.value("mask", Ids(ids.size(), 1)));
      EXPECT_EQ(tok.decode(ids, false), c["decode"][0].get<std::string>());
      EXPECT_EQ(tok.decode(ids, true), c["decode"][1].get<std::string>());
    }
  }
  std::printf("%zu definitions, %zu texts, %zu of them with our own ids\n", definitions, texts, chosen);
  EXPECT_GT(definitions, 30u);
}

}  // namespace
}  // namespace talvorine
