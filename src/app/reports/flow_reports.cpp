/*
 * Turns the insider-flow and fund-overlap reports into printable lines, a title line followed by
 * detail lines that each start with " - ", and runs each engine on its sample data before printing
 * those lines.
 */
#include "app/reports/flow_reports.h"

#include "app/reports/print_lines.h"

namespace talvorine {

std::vector<std::string> insider_report_lines(const InsiderFlowReport& report) {
  return {
      fmt("{}", paint("🐋 [EC2] Bulk / Block Deal & Insider Trading Tracker", Color::Green, true)),
      fmt(" - Net Insider Inflow: ₹{:.1} Cr | Signal: {}", report.net_inflow_cr, report.signal),
      fmt(" - Narrative: {}", report.narrative),
  };
}

std::vector<std::string> mf_overlap_report_lines(const FundOverlapReport& report) {
  return {
      fmt("{}", paint("📊 [EC4] Mutual Fund Portfolio Overlap & Style Drift Auditor", Color::Cyan, true)),
      fmt(" - Fund Pair: {} vs {}", report.fund_a, report.fund_b),
      fmt(" - Weighted Overlap: {:.1}% | Common Holdings: {}", report.weighted_overlap_pct, report.common_holdings),
      fmt(" - Advice: {}", report.advice),
  };
}

// The same symbol both selects the sample deals and is passed to the analysis.
void run_insider_engine(std::string_view symbol) {
  print_lines(insider_report_lines(analyze_insider_deals(symbol, insider_sample_deals(symbol))));
}

// Takes no input: both funds come from the fixed samples.
void run_mf_overlap_engine() {
  print_lines(mf_overlap_report_lines(compute_fund_overlap(mf_sample_fund_a(), mf_sample_fund_b())));
}

}  // namespace talvorine
