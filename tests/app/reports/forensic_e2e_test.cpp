// The forensic and intelligence subcommands, run through the built binary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/golden.h"
#include "support/process.h"

namespace talvorine {
namespace {

using testing::matches_golden;
using testing::read_golden;
using testing::run;
using testing::RunOptions;
using testing::RunResult;

struct Report {
  const char* golden;
  std::vector<std::string> args;
  const char* header_code;   // SGR codes of the bold header
  const char* yellow_value;  // value printed in yellow on a " - Company: " line, if any
};

const Report kReports[] = {
    {"forensic_concall.txt", {"concall", "-s", "DIXON"}, "1;32", "DIXON"},
    {"forensic_shell.txt", {"shell", "-s", "DIXON"}, "1;33", nullptr},
    {"forensic_mca.txt", {"mca", "-s", "DIXON"}, "1;31", nullptr},
    {"forensic_gst.txt", {"gst", "-s", "DIXON"}, "1;36", nullptr},
    {"forensic_sme_ipo.txt", {"sme-ipo", "-c", "Shady Agro Foods SME Ltd"}, "1;35", nullptr},
    {"forensic_credit.txt", {"credit", "-s", "DIXON"}, "1;31", nullptr},
    {"forensic_insider.txt", {"insider", "-s", "DIXON"}, "1;32", nullptr},
    {"forensic_mf_overlap.txt", {"mf-overlap"}, "1;36", nullptr},
    {"forensic_scuttlebutt.txt", {"scuttlebutt", "-s", "DIXON"}, "1;35", "Dixon Technologies (India) Ltd"},
};

std::string golden(const Report& r) {
  auto text = read_golden(r.golden);
  EXPECT_TRUE(text.has_value()) << r.golden;
  return text.value_or("");
}

TEST(ForensicReports, PlainOutputMatchesGolden) {
  for (const Report& r : kReports) {
    RunResult res = run(r.args);
    EXPECT_EQ(res.exit_code, 0) << r.golden << "\n" << res.err;
    EXPECT_EQ(res.err, "") << r.golden;
    EXPECT_TRUE(matches_golden(r.golden, res.out));
  }
}

TEST(ForensicReports, ForcedColourPaintsHeaderAndCompany) {
  for (const Report& r : kReports) {
    std::string expected = golden(r);
    const std::size_t eol = expected.find('\n');
    ASSERT_NE(eol, std::string::npos) << r.golden;
    expected = "\x1b[" + std::string(r.header_code) + "m" + expected.substr(0, eol) + "\x1b[0m" + expected.substr(eol);
    if (r.yellow_value != nullptr) {
      const std::string plain = std::string(" - Company: ") + r.yellow_value + "\n";
      const std::size_t at = expected.find(plain);
      ASSERT_NE(at, std::string::npos) << r.golden;
      expected.replace(at, plain.size(), std::string(" - Company: \x1b[33m") + r.yellow_value + "\x1b[0m\n");
    }
    RunOptions o;
    o.args = r.args;
    o.env["CLICOLOR_FORCE"] = "1";
    RunResult res = run(o);
    EXPECT_EQ(res.exit_code, 0) << r.golden;
    EXPECT_EQ(res.out, expected) << r.golden;
  }
}

// Replaces the first occurrence of `from` in `text` with `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(ForensicReports, ArgumentOnlyLabelsTheReport) {
  // The symbol never changes the evaluated sample: the engines that do not
  // print it give the same report for any text, the empty one included.
  for (const Report& r : kReports) {
    if (r.args.size() < 3 || r.args[0] == "concall" || r.args[0] == "shell" || r.args[0] == "sme-ipo") {
      continue;
    }
    for (const char* symbol : {"", "NOT_LISTED", "dixon"}) {
      RunResult res = run({r.args[0], r.args[1], symbol});
      EXPECT_EQ(res.exit_code, 0) << r.golden;
      EXPECT_EQ(res.out, golden(r)) << r.golden << " with " << symbol;
    }
  }
  const Report& concall = kReports[0];
  EXPECT_EQ(run({"concall", "--symbol", ""}).out, replaced(golden(concall), " - Company: DIXON\n", " - Company: \n"));
  EXPECT_EQ(run({"concall", "--symbol=Tata \"Motors\""}).out, replaced(golden(concall), "DIXON", "Tata \"Motors\""));
  EXPECT_EQ(run({"sme-ipo", "--company", "Acme Agro"}).out,
            replaced(golden(kReports[4]), "Shady Agro Foods SME Ltd", "Acme Agro"));
}

TEST(ForensicReports, ShellGraphNamedAfterTheSymbol) {
  // Another symbol names the listed node; the conduit is still the one flag.
  EXPECT_EQ(run({"shell", "-s", "HAL"}).out, golden(kReports[1]));
  // Symbol CONDUIT_LLP replaces the listed company with the conduit itself:
  // one entity, a self-loop that is no cycle, and no flagged entity.
  RunResult res = run({"shell", "-s", "CONDUIT_LLP"});
  EXPECT_EQ(res.exit_code, 0);
  EXPECT_EQ(res.out,
            "🕸️ [RE2] Promoter Shell-Company & Cascading Web Graph Visualizer\n"
            " - Entities Analyzed: 1\n"
            " - Total Related-Party Exposure: ₹85.0 Cr\n"
            " - Shell Risk Score: 10/100 (Clean < 25)\n"
            " - Red Flag Entities: []\n");
}

}  // namespace
}  // namespace talvorine
