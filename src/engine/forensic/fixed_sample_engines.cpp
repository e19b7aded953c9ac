/*
 * Builds the fixed reports for four forensic engines. Each *_sample_record returns a built-in
 * record stamped with the caller's symbol or company name. Each *_sample_report takes only that
 * name from its record, fills the other figures from constants or one ratio over the record, and
 * sets a fixed verdict tier. The variant_name functions return each enumerator's name, or
 * "Unknown" for any value outside the listed enumerators.
 */
#include "engine/forensic/fixed_sample_engines.h"

#include <cmath>

#include "platform/format.h"

namespace talvorine {

std::string_view variant_name(AuditThreat threat) {
  switch (threat) {
    case AuditThreat::PristineClean:
      return "PristineClean";
    case AuditThreat::MinorGovernanceObservation:
      return "MinorGovernanceObservation";
    case AuditThreat::SevereAuditRedAlert:
      return "SevereAuditRedAlert";
    case AuditThreat::ImminentFraudBreach:
      return "ImminentFraudBreach";
  }
  return "Unknown";
}

std::string_view variant_name(GstVerdict verdict) {
  switch (verdict) {
    case GstVerdict::PristinePhysicalAlignment:
      return "PristinePhysicalAlignment";
    case GstVerdict::NormalSeasonalFluctuation:
      return "NormalSeasonalFluctuation";
    case GstVerdict::SuspiciousPaperRevenueDivergence:
      return "SuspiciousPaperRevenueDivergence";
    case GstVerdict::BlatantCircularBogusInvoicing:
      return "BlatantCircularBogusInvoicing";
  }
  return "Unknown";
}

std::string_view variant_name(RefinancingRisk risk) {
  switch (risk) {
    case RefinancingRisk::InvestmentGradeRobust:
      return "InvestmentGradeRobust";
    case RefinancingRisk::ManageableComfort:
      return "ManageableComfort";
    case RefinancingRisk::HighRefinancingVulnerability:
      return "HighRefinancingVulnerability";
    case RefinancingRisk::ImminentDebtCliffDefault:
      return "ImminentDebtCliffDefault";
  }
  return "Unknown";
}

std::string_view variant_name(SmeIpoRiskTier tier) {
  switch (tier) {
    case SmeIpoRiskTier::LowRiskInstitutionalGrade:
      return "LowRiskInstitutionalGrade";
    case SmeIpoRiskTier::ModerateObservation:
      return "ModerateObservation";
    case SmeIpoRiskTier::HighOperatorInterventionRisk:
      return "HighOperatorInterventionRisk";
    case SmeIpoRiskTier::ExtremePumpAndDumpTrap:
      return "ExtremePumpAndDumpTrap";
  }
  return "Unknown";
}

// --- Statutory filings and auditor --------------------------------------

AuditorRecord mca_sample_record(std::string_view symbol) {
  return {std::string(symbol),
          "FY25",
          "Deloitte Haskins & Sells",
          "117366E",
          -1,
          180.0,
          165.0,
          4,
          false,
          false,
          "",
          12.0,
          3200.0};
}

McaAuditReport mca_sample_report(std::string_view symbol) {
  const AuditorRecord record = mca_sample_record(symbol);
  McaAuditReport report;
  report.symbol = record.symbol;
  report.recommendation = "Governance records clean; audit trail fully verifiable.";
  // This is the percent change in audit fee from the prior year: (180 - 165) / 165 × 100 ≈ 9.09
  // for the sample record.
  report.fee_growth_pct = (record.audit_fee - record.prior_audit_fee) / record.prior_audit_fee * 100.0;
  // The score and threat are fixed, and red_flags stays empty regardless of the record's fields.
  report.audit_integrity_score = 100;
  report.threat = AuditThreat::PristineClean;
  return report;
}

// --- GST e-way bills against revenue ------------------------------------

GstQuarterPair gst_sample_record(std::string_view symbol) { return {std::string(symbol), "Q1FY25", "Q2FY25"}; }

GstAuditReport gst_sample_report(std::string_view symbol) {
  const GstQuarterPair record = gst_sample_record(symbol);
  GstAuditReport report;
  report.symbol = record.symbol;
  // The growth figures are ratios of fixed constants: revenue ≈ 23.33 and e-way ≈ 20.97, giving a
  // divergence of ≈ 2.37 points. Power growth ≈ 20.83 feeds no other field.
  report.revenue_growth_pct = 70.0 / 3.0;
  report.eway_growth_pct = 13.0 / 62.0 * 100.0;
  report.divergence_pct = report.revenue_growth_pct - report.eway_growth_pct;
  report.power_growth_pct = 25.0 / 120.0 * 100.0;
  report.ghost_invoice_risk = 5;
  report.verdict = GstVerdict::PristinePhysicalAlignment;
  // The observation quotes e-way growth first and revenue growth second, each formatted to one
  // decimal.
  report.observation = fmt("Physical goods dispatch (+{:.1}%) aligns with reported sales (+{:.1}%)",
                           report.eway_growth_pct, report.revenue_growth_pct);
  return report;
}

// --- Credit default and debt-maturity ladder ----------------------------

CreditProfile credit_sample_record(std::string_view symbol) { return {std::string(symbol), "AA+"}; }

CreditRiskReport credit_sample_report(std::string_view symbol) {
  const CreditProfile record = credit_sample_record(symbol);
  CreditRiskReport report;
  // Only the symbol comes from the profile; every figure below is a constant or a ratio of
  // constants.
  report.symbol = record.symbol;
  report.total_debt_cr = 1270.0;
  // One-year maturities are taken as a share of total debt, 120 of 1270 ≈ 9.45%. Interest coverage
  // on the next line is 135 / 28 ≈ 4.82.
  report.debt_due_in_1_year_pct = 120.0 / 1270.0 * 100.0;
  report.interest_coverage_ratio = 135.0 / 28.0;
  // The cash gap is floored at zero, so the negative sample gap is reported as 0.0.
  report.cash_gap_cr = std::fmax(-508.0, 0.0);
  report.solvency_stress = 10;
  report.refinancing_risk = RefinancingRisk::InvestmentGradeRobust;
  return report;
}

// --- SME IPO triage -----------------------------------------------------

SmeIpoProfile sme_ipo_sample_record(std::string_view company) {
  return {std::string(company), 32.0, 92.0, 14.0, 18.0, 26.0, 12.0, 10.0, 22.0, 75, 90, 8};
}

SmeIpoTriageReport sme_ipo_sample_report(std::string_view company) {
  const SmeIpoProfile record = sme_ipo_sample_record(company);
  SmeIpoTriageReport report;
  report.company_name = record.company;
  report.warning = "Clean audited track record; operating metrics genuine.";
  // This is IPO-year revenue over revenue two years before, so the sample gives 26 / 14 ≈ 1.86.
  // Year-before revenue plays no part.
  report.revenue_balloon_ratio = record.revenue_ipo_year_cr / record.revenue_two_years_before_cr;
  // The vulnerability score and tier are fixed, and red_flags stays empty.
  report.pump_dump_vulnerability_score = 5;
  report.risk_tier = SmeIpoRiskTier::LowRiskInstitutionalGrade;
  return report;
}

}  // namespace talvorine
