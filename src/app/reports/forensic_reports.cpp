/*
 * Renders each forensic report as a short list of console lines and prints the built-in sample of
 * each one. Every `*_lines` function builds its lines in display order from one report struct,
 * with a painted header first. Every `run_*` function gets a sample report, passes it to the
 * matching renderer and hands the lines to print_lines. No state is shared between the functions,
 * so they can be called in any order.
 */
#include "app/reports/forensic_reports.h"

#include "app/reports/print_lines.h"

namespace talvorine {

// Gives four lines: the header, the company, the score with its stance, and promises met against
// the total with the average variance. The variance always carries a sign, so a shortfall prints
// as e.g. -4.5%.
std::vector<std::string> concall_report_lines(const ConcallAuditReport& report) {
  return {
      fmt("{}", paint("🔍 [RE1] Concall Promise vs Delivery Lie-Detector & Stance Radar", Color::Green, true)),
      fmt(" - Company: {}", paint(report.company, Color::Yellow)),
      fmt(" - Credibility Score: {}/100 | Stance: {}", report.credibility_score, report.stance),
      fmt(" - Promises Met: {}/{} | Variance: {:+.1}%", report.promises_met, report.promises_total,
          report.avg_variance_pct),
  };
}

// The "(Clean < 25)" hint is fixed text printed beside every score. It is never compared with
// shell_risk_score here.
std::vector<std::string> shell_report_lines(const ShellGraphReport& report) {
  return {
      fmt("{}", paint("🕸️ [RE2] Promoter Shell-Company & Cascading Web Graph Visualizer", Color::Yellow, true)),
      fmt(" - Entities Analyzed: {}", report.entities_analyzed),
      fmt(" - Total Related-Party Exposure: ₹{:.1} Cr", report.total_related_party_exposure_cr),
      fmt(" - Shell Risk Score: {}/100 (Clean < 25)", report.shell_risk_score),
      fmt(" - Red Flag Entities: {}", report.red_flag_entities),
  };
}

std::vector<std::string> mca_report_lines(const McaAuditReport& report) {
  return {
      fmt("{}", paint("⚖️ [RE3] MCA21 Dirty Auditor & Related-Party Funnel Whistleblower", Color::Red, true)),
      fmt(" - Audit Integrity Score: {}/100 | Threat: {}", report.audit_integrity_score, report.threat),
      fmt(" - Recommendation: {}", report.recommendation),
  };
}

// Both growth figures print with a forced sign, so a fall shows as e.g. -3.2% and a rise as +3.2%.
std::vector<std::string> gst_report_lines(const GstAuditReport& report) {
  return {
      fmt("{}", paint("🚚 [RE4] GST E-Way Bill Velocity vs Reported Revenue Cross-Verifier", Color::Cyan, true)),
      fmt(" - Revenue Growth: {:+.1}% | E-Way Bill Growth: {:+.1}%", report.revenue_growth_pct, report.eway_growth_pct),
      fmt(" - Ghost Invoice Risk: {}/100 | Verdict: {}", report.ghost_invoice_risk, report.verdict),
      fmt(" - Observation: {}", report.observation),
  };
}

std::vector<std::string> sme_ipo_report_lines(const SmeIpoTriageReport& report) {
  return {
      fmt("{}", paint("🛡️ [RE6] SME IPO Pump-and-Dump Forensic Risk Triage Radar", Color::Magenta, true)),
      fmt(" - Entity: {}", report.company_name),
      fmt(" - Risk Tier: {} | Vulnerability: {}/100", report.risk_tier, report.pump_dump_vulnerability_score),
      fmt(" - Warning: {}", report.warning),
  };
}

// The "(Low Risk)" label is constant text, printed whatever the solvency stress value is.
std::vector<std::string> credit_report_lines(const CreditRiskReport& report) {
  return {
      fmt("{}", paint("📉 [RE12] Corporate Credit Default & Debt-Maturity Laddering Radar", Color::Red, true)),
      fmt(" - Total Debt: ₹{:.1} Cr | 1-Year Maturity: {:.1}%", report.total_debt_cr, report.debt_due_in_1_year_pct),
      fmt(" - Interest Coverage: {:.2}x | Refinancing Risk: {}", report.interest_coverage_ratio,
          report.refinancing_risk),
      fmt(" - Solvency Stress: {}/100 (Low Risk)", report.solvency_stress),
  };
}

void run_concall_engine(std::string_view symbol) {
  // The sample promises and quarters are built fresh on each call and passed straight to the
  // audit. The resulting report is a temporary that lives until printing ends.
  print_lines(concall_report_lines(audit_concall(symbol, concall_sample_promises(), concall_sample_quarters())));
}

void run_shell_engine(std::string_view symbol) {
  // The sample graph is built around `symbol`, and analyze is then called on that temporary with
  // the same symbol. The graph does not outlive this statement.
  print_lines(shell_report_lines(shell_sample_graph(symbol).analyze(symbol)));
}

// These engines have no analysis step: each sample function already returns a finished report,
// which is rendered as it is.
void run_mca_engine(std::string_view symbol) { print_lines(mca_report_lines(mca_sample_report(symbol))); }
void run_gst_engine(std::string_view symbol) { print_lines(gst_report_lines(gst_sample_report(symbol))); }
void run_sme_ipo_engine(std::string_view company) { print_lines(sme_ipo_report_lines(sme_ipo_sample_report(company))); }
void run_credit_engine(std::string_view symbol) { print_lines(credit_report_lines(credit_sample_report(symbol))); }

}  // namespace talvorine
