// The analysis state with the local models attached from "C:/AI_Models"
// under the working directory: the commentary evidence is ranked by the
// reranker and a source page is analysed by the language model.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/report/analysis_engine.h"
#include "models/model_paths.h"
#include "platform/runtime.h"
#include "support/http_test_server.h"
#include "support/model_fixtures.h"
#include "support/recorded_log.h"
#include "support/test_system.h"

namespace talvorine {
namespace {

using testing::ScratchDir;

// Runs the test body with the scratch directory as the working directory.
// On Windows, where "C:/AI_Models" is absolute, the variable that replaces it
// names the folder in the scratch directory.
struct InModelDir : ::testing::Test {
  ScratchDir dir;
  std::filesystem::path previous = std::filesystem::current_path();
  std::string root = dir.file(testing::kOnWindows ? "AI_Models" : "C:/AI_Models");
  void SetUp() override {
    testing::make_reranker_folder(root + "/bge_reranker");
    // The model answers "OK" to every chat.
    testing::make_qwen_folder(root + "/qwen2-vl-2b", {{10, 79}, {79, 75}, {75, 151645}});
    if (testing::kOnWindows) testing::set_env(kModelRootVar, root);
    std::filesystem::current_path(dir.path());
  }
  void TearDown() override {
    std::filesystem::current_path(previous);
    if (testing::kOnWindows) testing::unset_env(kModelRootVar);
  }
};

TEST_F(InModelDir, CommentaryEvidenceIsRankedByTheReranker) {
  testing::RecordedLog log;
  const AnalysisEngine engine(log.sink());
  EXPECT_NE(log.info().find("Successfully attached Local BGE Reranker: "), std::string::npos) << log.info();
  EXPECT_EQ(log.warnings(), "");
  ASSERT_TRUE(engine.reranker().has_value());
  ASSERT_NE(engine.scraper().llm(), nullptr);
  const std::vector<Candle> candles;
  const MasterReport report = engine.generate_master_report(
      "DIXON", candles, "We plan capex of Rs 400 cr this year. Promoter pledged shares stand at 12% of holding.");
  ASSERT_TRUE(report.commentary.has_value());
  const auto& evidence = report.commentary->ranked_evidence;
  ASSERT_EQ(evidence.size(), 2u);
  // The fixture weighs "capex" 0.5, "pledged" nothing, and the query's "pledge" 0.25.
  EXPECT_EQ(evidence[0].text, "capex of Rs 400 cr");
  EXPECT_EQ(evidence[0].score, 1.0f / (1.0f + std::exp(-0.75f)));
  EXPECT_EQ(evidence[1].score, 1.0f / (1.0f + std::exp(-0.25f)));
  EXPECT_FALSE(report.web_intel.has_value());
}

TEST_F(InModelDir, SourcePageIsAnalysedByTheLanguageModel) {
  Runtime runtime(2);
  testing::HttpTestServer server;
  const AnalysisEngine engine;
  const std::vector<Candle> candles;
  const std::string url = server.url("/page?body=" + testing::url_encode("<p>Tariff hike  ahead</p>"));
  const MasterReport report = engine.generate_master_report("DIXON", candles, std::nullopt, url);
  ASSERT_TRUE(report.web_intel.has_value());
  EXPECT_EQ(report.web_intel->content, "Tariff hike ahead");
  EXPECT_EQ(report.web_intel->insights, std::vector<std::string>{"OK"});
  EXPECT_EQ(report.web_intel->policy_score, 3.0f);
  EXPECT_EQ(report.web_intel->title, "Public Financial Intelligence");

  const MasterReport not_found = engine.generate_master_report("DIXON", candles, std::nullopt, server.url("/missing"));
  EXPECT_FALSE(not_found.web_intel.has_value());
}

}  // namespace
}  // namespace talvorine
