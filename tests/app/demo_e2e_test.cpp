// The demonstration run through the binary: its whole output against a golden
// file (measured durations and the card's time stamp masked), and the same
// run when no subcommand is given.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app/demo.h"
#include "support/golden.h"
#include "support/process.h"

namespace talvorine {
namespace {

using testing::run;
using testing::RunResult;

// Replaces, after every `marker`, the text up to the first of `stop_chars`.
std::string mask_after(std::string text, std::string_view marker, std::string_view stop_chars, std::string_view mask) {
  for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
    at += marker.size();
    const std::size_t end = text.find_first_of(stop_chars, at);
    text.replace(at, end - at, mask);
  }
  return text;
}

// Replaces what differs from run to run: the two measured durations and the
// milliseconds in the flash alpha card's id.
std::string masked(const std::string& out) {
  std::string text = mask_after(out, "Triaged in ", " ", "{duration}");
  text = mask_after(text, "Generated in ", " ", "{duration}");
  return mask_after(text, "ALPHA_DIXON_", " \n", "{ms}");
}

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
