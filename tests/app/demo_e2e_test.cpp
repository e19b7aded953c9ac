// The demonstration run through the binary: its whole output against a golden
// file (measured durations and the card's time stamp masked), and the same
// run when no subcommand is given.
#include <gtest/gtest.h>

#include <string>

#include "app/demo.h"
#include "support/golden.h"
#include "support/process.h"

namespace talvorine {
namespace {

using testing::run;
using testing::RunResult;

using testing::masked;

TEST(DemoE2e, MatchesGoldenWithTimesMasked) {
  const RunResult r = run({"demo"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(testing::matches_golden("demo.txt", masked(r.out)));
  // The scanner is cancelled while asleep: its shut-down line never appears.
  EXPECT_EQ(r.out.find("safely shut down"), std::string::npos);
}

TEST(DemoE2e, NoSubcommandRunsTheDemo) {
  const RunResult demo = run({"demo"});
  const RunResult bare = run(std::vector<std::string>{});
  EXPECT_EQ(bare.exit_code, 0);
  EXPECT_EQ(bare.err, "");
  EXPECT_EQ(masked(bare.out), masked(demo.out));
}

TEST(DemoCommentary, IsTheFourSentencesIndented) {
  EXPECT_EQ(kSampleManagementCommentary.size(), 398U);
  EXPECT_TRUE(kSampleManagementCommentary.starts_with("\n        Management commentary: "));
  EXPECT_TRUE(kSampleManagementCommentary.ends_with("0.0% of total equity.\n    "));
}

}  // namespace
}  // namespace talvorine
