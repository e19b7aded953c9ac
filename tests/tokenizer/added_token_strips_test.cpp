// Added tokens that take in the white space around them (lstrip, rstrip),
// with single_word and normalized, over texts full of white space: ids
// against goldens from the reference implementation
// (tools/tokenizer/make_added_token_goldens.mjs): hand-written cases, then a
// sweep of random definitions.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "complete_added_tokens.h"
#include "golden_lines.h"
#include "tokenizer/tokenizer.h"

namespace talvorine {
namespace {

using Ids = std::vector<std::uint32_t>;

TEST(AddedTokenStrips, IdsAreTheReferences) {
  const std::vector<nlohmann::json> lines = test::golden_lines("added_token_strips");
  ASSERT_FALSE(lines.empty());
  const nlohmann::json& model = lines.front().at("model");
  std::size_t definitions = 0, texts = 0, chosen = 0, unanswered = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const nlohmann::json& d = lines[i];
    const std::string what = d["what"];
    SCOPED_TRACE(what);
    ++definitions;
    const Tokenizer tok =
        Tokenizer::from_json(R"({"normalizer": )" + std::string(d["lowercase"] ? R"({"type": "Lowercase"})" : "null") +
                             R"(, "added_tokens": )" + test::complete_added_tokens(d["added_tokens"].dump()) +
                             R"(, "model": )" + model.dump() + "}");
    for (const auto& c : d["cases"]) {
      const std::string text = c["text"];
      SCOPED_TRACE(nlohmann::json(text).dump());
      ++texts;
      if (!c.value("reference_fails", false)) {
        EXPECT_EQ(tok.encode(text).ids, c["ids"].get<Ids>());
      } else if (c.contains("chosen")) {
        // The reference panics ("AddedVocabulary bad split") on a span that
        // lstrip made run backward: it starts after the white space an earlier
        // rstrip took, and ends inside it. Ours is left empty, so that no byte
        // is encoded twice; these ids are our choice, not the reference's.
        ++chosen;
        EXPECT_EQ(tok.encode(text).ids, c["chosen"].get<Ids>());
      } else {
        // The same in the sweep, where no answer was written down: it must encode.
        ++unanswered;
        EXPECT_NO_THROW(tok.encode(text));
      }
    }
  }
  std::printf("%zu definitions, %zu texts: %zu where the reference fails, %zu of them with our ids\n", definitions,
              texts, chosen + unanswered, chosen);
  EXPECT_GT(definitions, 400u);
  EXPECT_GT(chosen, 0u);
}

}  // namespace
}  // namespace talvorine
