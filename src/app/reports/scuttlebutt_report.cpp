/*
 * Renders the due-diligence report as console lines and prints the one built from the built-in
 * dossier. score_scuttlebutt turns the dossier into a report, scuttlebutt_report_lines formats it,
 * and print_lines writes it out.
 */
#include "app/reports/scuttlebutt_report.h"

#include "app/reports/print_lines.h"

namespace talvorine {

std::vector<std::string> scuttlebutt_report_lines(const ScuttlebuttReport& r) {
  std::vector<std::string> lines{
      fmt("{}",
          paint("🕵️ [Sub-Engine 17] Corporate Scuttlebutt & On-Ground Due Diligence Radar", Color::Magenta, true)),
      fmt(" - Company: {}", paint(r.company_name, Color::Yellow)),
      fmt(" - Ground Truth Verdict: {}", r.verdict),
      fmt(" - Overall Health Score: {:.1}/10.0", r.health_score),
      fmt(" - Key Scuttlebutt Takeaways ({}):", r.takeaways.size()),
  };
  // Adds one indented bullet per takeaway, in stored order, under the header line that gives their
  // count.
  for (const std::string& takeaway : r.takeaways) lines.push_back(fmt("   * {}", takeaway));
  // red_flags goes to fmt as one value and is not split into bullets.
  if (!r.red_flags.empty()) lines.push_back(fmt(" - Critical Red Flags: {}", r.red_flags));
  return lines;
}

void run_scuttlebutt_engine(std::string_view symbol) {
  print_lines(scuttlebutt_report_lines(score_scuttlebutt(symbol, scuttlebutt_sample_dossier())));
}

}  // namespace talvorine
