// The binary's command line, exit statuses and streams.
#include <gtest/gtest.h>

#include "support/golden.h"
#include "support/process.h"
#include "support/test_system.h"

namespace talvorine {
namespace {

using testing::run;
using testing::RunOptions;
using testing::RunResult;

// Help and version go to stdout with exit status 0 and an empty stderr.
TEST(CliE2e, HelpAndVersionGoToStdoutWithStatusZero) {
  struct Case {
    std::vector<std::string> args;
    std::string must_contain;
  } cases[] = {
      {{"--help"}, "Commands:\n  demo "},
      {{"-h"}, "  mcp          Launch native stdio JSON-RPC MCP server"},
      {{"help"}, "  help         Print this message or the help of the given subcommand(s)"},
      {{"help", "analyze"}, "Usage: talvorine-terminal analyze --symbol <SYMBOL>"},
      {{"analyze", "--help"}, "Analyze an Indian equity symbol (e.g. DIXON, RELIANCE, BEL, HAL)"},
      {{"sme-ipo", "-h"}, "-c, --company <COMPANY>"},
      {{"mf-overlap", "--help"}, "Audit mutual fund portfolio overlap"},
      {{"-V"}, "talvorine-terminal 1.0.0\n"},
      {{"--version"}, "talvorine-terminal 1.0.0\n"},
  };
  for (const Case& c : cases) {
    RunResult r = run(c.args);
    EXPECT_EQ(r.exit_code, 0) << c.args[0];
    EXPECT_EQ(r.err, "") << c.args[0];
    // Each case only needs to contain its text. A failure is labelled with the first argument and
    // shows the whole output.
    EXPECT_NE(r.out.find(testing::as_printed_here(c.must_contain)), std::string::npos) << c.args[0] << "\n" << r.out;
  }
  // The version output is exactly one line.
  EXPECT_EQ(run({"-V"}).out, "talvorine-terminal 1.0.0\n");
  std::string help = run({"--help"}).out;
  EXPECT_TRUE(help.starts_with("Talvorine Native Vandri Terminal - "));
  EXPECT_NE(help.find(" (27-in-1 Institutional Equity & Forensic Engine)\n"), std::string::npos);
  // help analyze and analyze --help print identical text.
  EXPECT_EQ(run({"help", "analyze"}).out, run({"analyze", "--help"}).out);
}

TEST(CliE2e, SubcommandsAreListedInOrder) {
  std::string help = run({"--help"}).out;
  std::size_t at = 0;
  // Each name is searched from just after the previous match, which enforces the listing order.
  // The leading newline with two spaces and the trailing space match only a line of the command
  // list.
  for (const char* name : {"demo", "analyze", "concall", "shell", "mca", "gst", "sme-ipo", "credit", "insider",
                           "mf-overlap", "technicals", "scuttlebutt", "mcp", "help"}) {
    std::size_t found = help.find(std::string("\n  ") + name + " ", at);
    ASSERT_NE(found, std::string::npos) << name;
    at = found + 1;
  }
}

// Every usage error exits 2 with an empty stdout. stderr holds the error message, a usage line and
// the --help hint. An option right after --symbol is not taken as its value, and invalid UTF-8 in
// any argument is rejected.
TEST(CliE2e, UsageErrorsExitTwoWithNothingOnStdout) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"analyze"}, "the following required arguments were not provided:\n  --symbol <SYMBOL>"},
      {{"analyze", "DIXON"}, "unexpected argument 'DIXON' found"},
      {{"analyze", "-s", "A", "-s", "B"}, "the argument '--symbol <SYMBOL>' cannot be used multiple times"},
      {{"analyze", "--symbol"}, "a value is required for '--symbol <SYMBOL>'"},
      {{"analyze", "--symbol", "--help"}, "a value is required for '--symbol <SYMBOL>'"},
      {{"analyze", "-V"}, "unexpected argument '-V' found"},
      {{"analyze", "--company", "X"}, "unexpected argument '--company' found"},
      {{"sme-ipo", "--symbol", "X"}, "unexpected argument '--symbol' found"},
      {{"mf-overlap", "--symbol", "X"}, "unexpected argument '--symbol' found"},
      {{"frobnicate"}, "unrecognized subcommand 'frobnicate'"},
      {{"help", "frobnicate"}, "unrecognized subcommand 'frobnicate'"},
      {{"--symbol", "X"}, "unexpected argument '--symbol' found"},
      {{"technicals", "-s", "A", "extra"}, "unexpected argument 'extra' found"},
      {{"analyze", "-s", "DI" + testing::not_unicode("\xff") + "XON"}, "invalid UTF-8"},
      {{testing::not_unicode("\xc3\x28")}, "invalid UTF-8"},
  };
  for (const Case& c : cases) {
    RunResult r = run(c.args);
    // Failures are labelled with the first one or two arguments.
    std::string label = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    EXPECT_EQ(r.exit_code, 2) << label;
    EXPECT_EQ(r.out, "") << label;
    EXPECT_NE(r.err.find("error: " + c.message), std::string::npos) << label << "\n" << r.err;
    EXPECT_NE(r.err.find(testing::as_printed_here("Usage: talvorine-terminal")), std::string::npos) << label;
    EXPECT_NE(r.err.find("For more information, try '--help'."), std::string::npos) << label;
  }
}

// All five spellings print the golden output: long or short, joined or separate, with or without
// =.
TEST(CliE2e, OptionValueForms) {
  const std::string want = testing::read_golden("technicals_dixon.txt").value();
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{{"technicals", "--symbol", "DIXON"},
                                                                             {"technicals", "--symbol=DIXON"},
                                                                             {"technicals", "-s", "DIXON"},
                                                                             {"technicals", "-sDIXON"},
                                                                             {"technicals", "-s=DIXON"}}) {
    RunResult r = run(args);
    EXPECT_EQ(r.exit_code, 0) << args[1];
    EXPECT_EQ(r.out, want) << args[1];
  }
}

TEST(CliE2e, SymbolIsPassedOnUnchanged) {
  // Symbols are echoed exactly as given, including an empty one and ones starting with -, and
  // every run exits 0.
  for (std::string symbol : {"dixon", "", "RELIANCE INDUSTRIES", "₹-", "-"}) {
    RunResult r = run({"technicals", "-s", symbol});
    EXPECT_EQ(r.exit_code, 0) << symbol;
    EXPECT_NE(r.out.find("\n - Symbol: " + symbol + "\n"), std::string::npos) << symbol;
  }
  // Only the echoed symbol differs between two symbols.
  std::string a = run({"technicals", "-s", "DIXON"}).out;
  std::string b = run({"technicals", "-s", "XYZ"}).out;
  // Replacing the first DIXON in one run's output must give the other run's output exactly, so the
  // symbol changes nothing else.
  a.replace(a.find("DIXON"), 5, "XYZ");
  EXPECT_EQ(a, b);
}

// TALVORINE_WORKER_THREADS must be a positive decimal count, with an optional plus sign. Each of
// these aborts the run with nothing on stdout and the variable named on stderr: zero, negatives,
// an empty value, letters, a lone plus, a value past 64 bits, a leading space, or invalid UTF-8.
TEST(CliE2e, WorkerCountVariable) {
  struct Case {
    std::string value;
    bool ok;
  } cases[] = {{"+3", true},  {"1", true},    {"0", false}, {"-1", false},
               {"", false},   {"abc", false}, {"+", false}, {"18446744073709551616", false},
               {" 4", false}, {"\xff", false}};
  for (const Case& c : cases) {
    RunOptions o;
    o.args = {"technicals", "-s", "DIXON"};
    o.env["TALVORINE_WORKER_THREADS"] = c.value;
    RunResult r = run(o);
    if (c.ok) {
      EXPECT_EQ(r.exit_code, 0) << c.value;
      continue;
    }
    EXPECT_TRUE(testing::aborted(r)) << c.value;
    EXPECT_EQ(r.out, "") << c.value;
    EXPECT_NE(r.err.find("TALVORINE_WORKER_THREADS"), std::string::npos) << c.value << r.err;
  }
  // The variable is read even for --version, and zero is reported with its own message.
  RunOptions zero;
  zero.args = {"--version"};
  zero.env["TALVORINE_WORKER_THREADS"] = "0";
  EXPECT_NE(run(zero).err.find("cannot be set to 0"), std::string::npos);
}

// When stdout closes early, the run aborts and reports the failed write on stderr.
TEST(CliE2e, ClosedStdoutPanics) {
  RunOptions o;
  o.args = {"technicals", "-s", "DIXON"};
  o.close_stdout_early = true;
  RunResult r = run(o);
  EXPECT_TRUE(testing::aborted(r));
  const std::string before = "failed printing to stdout: ";
  const std::size_t at = r.err.find(before);
  ASSERT_NE(at, std::string::npos) << r.err;
  // The text after the prefix, up to the end of that line, must be the platform's closed-pipe
  // write error.
  const std::size_t end = r.err.find('\n', at);
  EXPECT_TRUE(testing::is_closed_pipe_write_error(r.err.substr(at + before.size(), end - at - before.size()))) << r.err;
}

}  // namespace
}  // namespace talvorine
