// The `mcp` subcommand driven through the built binary: transcripts of input
// lines against the exact output, standard error and exit status.
#include <gtest/gtest.h>

#include <string>

#include "support/golden.h"
#include "support/process.h"
#include "support/test_input.h"
#include "support/test_system.h"

namespace talvorine {
namespace {

using testing::matches_golden;
using testing::read_golden;
using testing::RunOptions;
using testing::RunResult;

const std::string kStartLine = "🚀 Talvorine Financial Quant Agent MCP Server running on stdio...\n";

RunResult serve(std::string input) {
  RunOptions o;
  o.args = {"mcp"};
  o.stdin_data = std::move(input);
  return testing::run(o);
}

std::string golden(const std::string& name) {
  std::optional<std::string> text = read_golden("mcp/" + name);
  EXPECT_TRUE(text) << "missing golden file mcp/" << name;
  return text.value_or("");
}

TEST(McpServerBinary, GoldenTranscripts) {
  struct Case {
    const char* name;
    int status;
  } cases[] = {
      {"session", 0},        // every method and tool, notifications, ids, no final line feed
      {"skipped_lines", 0},  // lines that are not requests get no answer
      {"invalid_utf8", 1},   // stops at the bad line, after answering what came before
      {"empty_input", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = serve(golden(std::string(c.name) + ".in"));
    EXPECT_TRUE(matches_golden("mcp/" + std::string(c.name) + ".out", r.out));
    EXPECT_TRUE(matches_golden("mcp/" + std::string(c.name) + ".err", r.err));
    EXPECT_EQ(r.exit_code, c.status);
  }
}

TEST(McpServerBinary, OverlongLineIsSkippedAndServingGoesOn) {
  std::string request = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
  std::string answer = R"({"jsonrpc":"2.0","id":1,"error":{"code":-32601,"message":"Method not found: ping"}})"
                       "\n";
  // A valid request padded with blanks past 16 MiB is skipped; at 16 MiB it is served.
  std::string padded = request + std::string((16u << 20) + 1 - request.size(), ' ');
  RunResult r = serve(padded + "\n" + padded.substr(0, padded.size() - 1) + "\n" + request + "\n");
  EXPECT_EQ(r.out, answer + answer);
  EXPECT_EQ(r.err, kStartLine);
  EXPECT_EQ(r.exit_code, 0);
}

TEST(McpServerBinary, ClosedOutputEndsWithTheWriteError) {
  RunOptions o;
  o.args = {"mcp"};
  o.stdin_data = R"({"jsonrpc":"2.0","id":1,"method":"initialize"})"
                 "\n";
  o.close_stdout_early = true;
  RunResult r = testing::run(o);
  ASSERT_TRUE(r.err.starts_with(kStartLine + "Error: ") && r.err.ends_with("\n")) << r.err;
  const std::size_t text_at = kStartLine.size() + 7;
  EXPECT_TRUE(testing::is_closed_pipe_write_error(r.err.substr(text_at, r.err.size() - text_at - 1))) << r.err;
  EXPECT_EQ(r.exit_code, 1);
}

TEST(McpServerBinary, ReadErrorEndsWithTheSystemError) {
  RunOptions o;
  o.args = {"mcp"};
  o.stdin_path = TALVORINE_FIXTURE_DIR;  // a directory: reading it fails
  RunResult r = testing::run(o);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kStartLine + "Error: " + testing::open_directory_read_error() + "\n");
  EXPECT_EQ(r.exit_code, 1);
}

}  // namespace
}  // namespace talvorine
