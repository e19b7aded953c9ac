// The demonstration run through the binary: its whole output against a golden
// file (measured durations and the card's time stamp masked), and the same
// run when no subcommand is given.
#include <gtest/gtest.h>

#include <regex>

#include "app/demo.h"
#include "support/process.h"

namespace talvorine {
namespace {

using testing::run;
using testing::RunResult;

// Replaces what differs from run to run: the two measured durations and the
// milliseconds in the flash alpha card's id.
std::string masked(const std::string& out) {
  static const std::regex duration(R"((Triaged|Generated) in [0-9.]+(s|ms|µs|ns) \()");
  static const std::regex alert_id(R"(ALPHA_DIXON_[0-9]+)");
  return std::regex_replace(std::regex_replace(out, duration, "$1 in {duration} ("), alert_id,
                            "ALPHA_DIXON_{ms}");
}

TEST(DemoE2e, MatchesGoldenWithTimesMasked) {
  const RunResult r = run({"demo"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(masked(r.out), testing::read_golden("demo.txt").value());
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
  EXPECT_EQ(SAMPLE_MANAGEMENT_COMMENTARY.size(), 398U);
  EXPECT_TRUE(SAMPLE_MANAGEMENT_COMMENTARY.starts_with("\n        Management commentary: "));
  EXPECT_TRUE(SAMPLE_MANAGEMENT_COMMENTARY.ends_with("0.0% of total equity.\n    "));
}

}  // namespace
}  // namespace talvorine
