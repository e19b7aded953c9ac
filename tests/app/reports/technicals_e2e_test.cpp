// The technical-indicator report through the binary, plain and coloured.
#include <gtest/gtest.h>

#include "support/golden.h"
#include "support/process.h"
#include "support/test_system.h"

namespace talvorine {
namespace {

using testing::run;
using testing::RunOptions;
using testing::RunResult;

// This is the golden's first line. With colour on, it is wrapped in bold cyan (1;36) and then
// reset.
constexpr const char* kHeader =
    "📈 [Technical Indicators & Candlestick Pattern Engine] RSI, MACD, Bollinger Bands, Moving Averages";

TEST(TechnicalsE2e, MatchesGoldenByteForByte) {
  RunResult r = run({"technicals", "-s", "DIXON"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(testing::matches_golden("technicals_dixon.txt", r.out));
}

TEST(TechnicalsE2e, ColourRules) {
  const std::string plain = testing::read_golden("technicals_dixon.txt").value();
  const std::string coloured_header = std::string("\x1b[1;36m") + kHeader + "\x1b[0m\n";
  const std::string coloured_symbol = " - Symbol: \x1b[33mDIXON\x1b[0m\n";
  // The cases set the rules. CLICOLOR_FORCE=1 beats NO_COLOR, while CLICOLOR_FORCE=0 leaves the
  // choice to NO_COLOR. NO_COLOR turns colour off even when it is empty. CLICOLOR=0 turns colour
  // off on a terminal, and CLICOLOR=1 does not turn it on for a pipe. A value that is not UTF-8
  // counts as unset.
  struct Case {
    const char* name;
    std::map<std::string, std::optional<std::string>> env;
    bool terminal;
    bool coloured;
  } cases[] = {
      {"pipe, nothing set", {}, false, false},
      {"terminal, nothing set", {}, true, true},
      {"force beats NO_COLOR", {{"CLICOLOR_FORCE", "1"}, {"NO_COLOR", "1"}}, false, true},
      {"empty NO_COLOR disables", {{"NO_COLOR", ""}}, true, false},
      {"force 0 leaves NO_COLOR to decide", {{"CLICOLOR_FORCE", "0"}, {"NO_COLOR", ""}}, true, false},
      {"CLICOLOR 0 on a terminal", {{"CLICOLOR", "0"}}, true, false},
      {"CLICOLOR 1 behaves as unset", {{"CLICOLOR", "1"}}, false, false},
      {"invalid UTF-8 counts as unset", {{"CLICOLOR_FORCE", testing::not_unicode("\xff")}}, false, false},
  };
  bool skipped_terminal_cases = false;
  for (const Case& c : cases) {
    // Cases that need a terminal are skipped when the harness cannot give one, and the other cases
    // still run. The skip is reported once, at the end.
    if (c.terminal && !testing::harness_supports_terminal()) {
      skipped_terminal_cases = true;
      continue;
    }
    RunOptions o;
    o.args = {"technicals", "-s", "DIXON"};
    o.env = c.env;
    o.stdout_is_terminal = c.terminal;
    RunResult r = run(o);
    EXPECT_EQ(r.exit_code, 0) << c.name;
    // Coloured output is checked only for the painted header and symbol. Plain cases must match
    // the golden byte for byte.
    if (c.coloured) {
      EXPECT_TRUE(r.out.starts_with(coloured_header)) << c.name;
      EXPECT_NE(r.out.find(coloured_symbol), std::string::npos) << c.name;
    } else {
      EXPECT_EQ(r.out, plain) << c.name;
    }
  }
  if (skipped_terminal_cases) GTEST_SKIP() << "the cases on a terminal: " << testing::terminal_unsupported_reason();
}

}  // namespace
}  // namespace talvorine
