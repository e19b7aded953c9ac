// The forensic ("RE") reports: concall credibility, the promoter shell
// graph, statutory filings and auditor, GST e-way bills, SME IPO triage and
// the debt-maturity ladder. Each `*_lines` function renders a computed
// report; each `run_*` prints the report of the built-in sample.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/forensic/concall.h"
#include "engine/forensic/fixed_sample_engines.h"
#include "engine/forensic/shell_graph.h"

namespace talvorine {

std::vector<std::string> concall_report_lines(const ConcallAuditReport& report);
std::vector<std::string> shell_report_lines(const ShellGraphReport& report);
std::vector<std::string> mca_report_lines(const McaAuditReport& report);
std::vector<std::string> gst_report_lines(const GstAuditReport& report);
std::vector<std::string> sme_ipo_report_lines(const SmeIpoTriageReport& report);
std::vector<std::string> credit_report_lines(const CreditRiskReport& report);

// "[RE1]" for the sample promises, labelled with `symbol`.
void run_concall_engine(std::string_view symbol);
// "[RE2]" for the sample graph around `symbol`.
void run_shell_engine(std::string_view symbol);
// "[RE3]", "[RE4]", "[RE6]" and "[RE12]" for their fixed samples.
void run_mca_engine(std::string_view symbol);
void run_gst_engine(std::string_view symbol);
void run_sme_ipo_engine(std::string_view company);
void run_credit_engine(std::string_view symbol);

}  // namespace talvorine
