// Forensic engines that evaluate one built-in sample record each: statutory
// filings and auditor (MCA), GST e-way bills against revenue, credit default
// and debt-maturity ladder, and SME IPO triage. Their reports carry the
// results established for those samples.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talvorine {

// --- Statutory filings and auditor --------------------------------------

struct AuditorRecord {
  // mca_sample_record sets this from the caller's symbol, and the report copies it.
  std::string symbol;
  std::string period;
  std::string auditor_name;
  std::string firm_registration;
  std::int64_t resignation_days_before_results = 0;  // -1: no resignation
  // audit_fee and prior_audit_fee feed fee_growth_pct, with prior_audit_fee as the divisor.
  double audit_fee = 0.0;
  double prior_audit_fee = 0.0;
  std::uint32_t tenure_years = 0;
  bool caro_qualification = false;
  bool going_concern_doubt = false;
  std::string qualification_text;
  double related_party_loans_cr = 0.0;
  double revenue_cr = 0.0;
};

// This is the verdict tier of the MCA report; the sample report always picks PristineClean.
enum class AuditThreat : std::uint8_t {
  PristineClean,
  MinorGovernanceObservation,
  SevereAuditRedAlert,
  ImminentFraudBreach,
};
std::string_view variant_name(AuditThreat threat);

struct McaAuditReport {
  std::string symbol;
  // The sample report leaves red_flags empty and sets recommendation to a fixed sentence.
  std::vector<std::string> red_flags;
  std::string recommendation;
  // Percent change from prior_audit_fee to audit_fee, positive when the fee rose.
  double fee_growth_pct = 0.0;
  std::uint32_t audit_integrity_score = 0;
  AuditThreat threat = AuditThreat::PristineClean;
};

AuditorRecord mca_sample_record(std::string_view symbol);
McaAuditReport mca_sample_report(std::string_view symbol);

// --- GST e-way bills against revenue ------------------------------------

struct GstQuarterPair {
  // gst_sample_report copies only this field from the pair into its report.
  std::string symbol;
  std::string base_quarter;
  std::string compared_quarter;
};

// This is the verdict tier of the GST report; the sample report always picks
// PristinePhysicalAlignment.
enum class GstVerdict : std::uint8_t {
  PristinePhysicalAlignment,
  NormalSeasonalFluctuation,
  SuspiciousPaperRevenueDivergence,
  BlatantCircularBogusInvoicing,
};
std::string_view variant_name(GstVerdict verdict);

struct GstAuditReport {
  std::string symbol;
  std::string observation;
  double revenue_growth_pct = 0.0;
  double eway_growth_pct = 0.0;
  // This is revenue_growth_pct minus eway_growth_pct, in percentage points; it is positive when
  // reported revenue grew faster than e-way volume.
  double divergence_pct = 0.0;
  // It is computed next to the other growth figures but enters neither divergence_pct nor the
  // verdict.
  double power_growth_pct = 0.0;
  std::uint32_t ghost_invoice_risk = 0;
  GstVerdict verdict = GstVerdict::PristinePhysicalAlignment;
};

GstQuarterPair gst_sample_record(std::string_view symbol);
GstAuditReport gst_sample_report(std::string_view symbol);

// --- Credit default and debt-maturity ladder ----------------------------

struct CreditProfile {
  // Only this field is copied into CreditRiskReport; credit_rating stays in the profile.
  std::string symbol;
  std::string credit_rating;
};

// The sample credit report always picks InvestmentGradeRobust.
enum class RefinancingRisk : std::uint8_t {
  InvestmentGradeRobust,
  ManageableComfort,
  HighRefinancingVulnerability,
  ImminentDebtCliffDefault,
};
std::string_view variant_name(RefinancingRisk risk);

struct CreditRiskReport {
  std::string symbol;
  std::vector<std::string> warnings;
  // Total debt in crore; debt_due_in_1_year_pct is the share of it falling due within a year.
  double total_debt_cr = 0.0;
  double debt_due_in_1_year_pct = 0.0;
  double interest_coverage_ratio = 0.0;
  // Never negative, because the sample report floors the gap at zero.
  double cash_gap_cr = 0.0;
  std::uint32_t solvency_stress = 0;
  RefinancingRisk refinancing_risk = RefinancingRisk::InvestmentGradeRobust;
};

CreditProfile credit_sample_record(std::string_view symbol);
CreditRiskReport credit_sample_report(std::string_view symbol);

// --- SME IPO triage -----------------------------------------------------

struct SmeIpoProfile {
  // Copied into the triage report as company_name.
  std::string company;
  double issue_size_cr = 0.0;
  double subscription_times = 0.0;
  // This is the divisor of revenue_balloon_ratio; a zero here gives an infinite ratio.
  double revenue_two_years_before_cr = 0.0;
  double revenue_year_before_cr = 0.0;
  // This is the numerator of revenue_balloon_ratio.
  double revenue_ipo_year_cr = 0.0;
  double net_margin_pct = 0.0;
  double receivable_days = 0.0;
  double issue_pe = 0.0;
  // A whole-number percent, unlike the double-valued fields above.
  std::uint32_t promoter_holding_pct = 0;
  std::uint32_t lock_in_days = 0;
  std::uint32_t anchor_investors = 0;
};

// The sample triage report always picks LowRiskInstitutionalGrade.
enum class SmeIpoRiskTier : std::uint8_t {
  LowRiskInstitutionalGrade,
  ModerateObservation,
  HighOperatorInterventionRisk,
  ExtremePumpAndDumpTrap,
};
std::string_view variant_name(SmeIpoRiskTier tier);

struct SmeIpoTriageReport {
  std::string company_name;
  std::vector<std::string> red_flags;
  std::string warning;
  // IPO-year revenue over revenue two years before: 1.0 means flat revenue, and 2.0 means it
  // doubled.
  double revenue_balloon_ratio = 0.0;
  std::uint32_t pump_dump_vulnerability_score = 0;
  SmeIpoRiskTier risk_tier = SmeIpoRiskTier::LowRiskInstitutionalGrade;
};

SmeIpoProfile sme_ipo_sample_record(std::string_view company);
SmeIpoTriageReport sme_ipo_sample_report(std::string_view company);

}  // namespace talvorine
