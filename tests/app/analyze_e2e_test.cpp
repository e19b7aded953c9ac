// The analyze run through the binary: banner, summary, the unknown-symbol error and colour.
#include <gtest/gtest.h>

#include "support/golden.h"
#include "support/process.h"

namespace talvorine {
namespace {

using testing::run;
using testing::RunOptions;
using testing::RunResult;

// A known upper-case symbol exits 0, leaves stderr empty, and prints stdout equal to the golden
// file.
TEST(AnalyzeE2e, DixonMatchesGolden) {
  RunResult r = run({"analyze", "-s", "DIXON"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(testing::matches_golden("analyze_dixon.txt", r.out));
}

// Lookup is case-sensitive: the run exits 1, the banner still goes to stdout, and the error goes
// to stderr.
TEST(AnalyzeE2e, LowerCaseSymbolIsNotFound) {
  RunResult r = run({"analyze", "--symbol", "dixon"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(testing::matches_golden("analyze_dixon_lowercase.txt", r.out));
  EXPECT_EQ(r.err, "Error: Stock ticker dixon not found in in-memory database\n");
}

// Non-ASCII text and spaces appear unchanged in both the banner and the error.
TEST(AnalyzeE2e, SymbolIsEchoedUnchanged) {
  RunResult r = run({"analyze", "-s", "Tata Mötors"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("    Ticker: Tata Mötors | Sub-50ms In-Memory Execution\n"), std::string::npos);
  EXPECT_EQ(r.err, "Error: Stock ticker Tata Mötors not found in in-memory database\n");
}

TEST(AnalyzeE2e, ForcedColourPaintsRulesAndTicker) {
  RunOptions o;
  o.args = {"analyze", "-s", "DIXON"};
  // CLICOLOR_FORCE turns on colour even without a terminal.
  o.env = {{"CLICOLOR_FORCE", "1"}};
  RunResult r = run(o);
  EXPECT_EQ(r.exit_code, 0);
  // Rules are cyan (36) and the ticker bold yellow (1;33), each followed by a reset (0).
  const std::string rule = "\x1b[36m" + std::string(80, '=') + "\x1b[0m\n";
  const std::string banner = rule + "    TALVORINE VANDRI TERMINAL — 6-VECTOR EQUITY SYNTHESIS\n" +
                             "    Ticker: \x1b[1;33mDIXON\x1b[0m | Sub-50ms In-Memory Execution\n" + rule;
  EXPECT_TRUE(r.out.starts_with(banner)) << r.out;
  // The summary stays plain.
  const std::string plain = testing::read_golden("analyze_dixon.txt").value();
  // From the check mark on, the coloured output must equal the golden tail exactly, so no escape
  // codes reach the summary.
  EXPECT_TRUE(r.out.ends_with(plain.substr(plain.find("✅"))));
}

}  // namespace
}  // namespace talvorine
