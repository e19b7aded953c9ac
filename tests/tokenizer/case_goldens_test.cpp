// Hand-picked definitions with the reference's ids and decodes
// (tools/tokenizer/make_case_goldens.mjs): empty literal patterns in Split,
// Replace and BPEDecoder; class escapes in and out of bracket expressions;
// canonical ordering and composition around every combining mark.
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

void compare(const std::string& name) {
  std::size_t definitions = 0, texts = 0, decodes = 0, failed = 0;
  for (const nlohmann::json& d : test::golden_lines(name)) {
    SCOPED_TRACE(d["what"].get<std::string>());
    Tokenizer tok = [&] {
      if (!d.contains("definition_file")) return Tokenizer::from_json(d["definition"].dump());
      // A definition fetched by scripts/install-deps.sh test; the test fails without it.
      return Tokenizer::from_file(std::string(TALVORINE_FIXTURE_DIR) + "/" + d["definition_file"].get<std::string>());
    }();
    ++definitions;
    for (const auto& c : d["cases"]) {
      ++texts;
      const std::string text = c["text"];
      if (c.value("reference_fails", false)) {
        EXPECT_NO_THROW(tok.encode(text)) << nlohmann::json(text).dump();
      } else if (c.value("error", false)) {
        EXPECT_THROW(tok.encode(text), Error) << nlohmann::json(text).dump();
      } else {
        Ids got;
        try {
          got = tok.encode(text).ids;
        } catch (const Error& e) {
          ADD_FAILURE() << nlohmann::json(text).dump() << " threw " << e.message();
          continue;
        }
        if (got != c["ids"].get<Ids>() && failed++ < 20) {
          ADD_FAILURE() << nlohmann::json(text).dump() << "\n got " << nlohmann::json(got).dump() << "\nwant "
                        << c["ids"].dump();
        }
      }
    }
    for (const auto& c : d["decodes"]) {
      ++decodes;
      const Ids ids = c["ids"];
      if (c.value("reference_fails", false)) {
        EXPECT_NO_THROW(tok.decode(ids)) << c["ids"].dump();
      } else if (c.value("error", false)) {
        EXPECT_THROW(tok.decode(ids), Error) << c["ids"].dump();
      } else {
        EXPECT_EQ(tok.decode(ids), c["text"].get<std::string>()) << c["ids"].dump();
      }
    }
  }
  std::printf("%s: %zu definitions, %zu texts, %zu decodes\n", name.c_str(), definitions, texts, decodes);
  EXPECT_GT(texts + decodes, 0u);
}

TEST(CaseGoldens, EmptyPatternsClassesAndCombiningMarks) { compare("parity_patterns"); }

}  // namespace
}  // namespace talvorine
