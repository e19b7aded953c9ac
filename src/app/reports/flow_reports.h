// The money-flow ("EC") reports: insider and bulk deals, and the overlap of
// two mutual funds. Each `*_lines` function renders a computed report; each
// `run_*` prints the report of the built-in sample.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/forensic/insider_tracker.h"
#include "engine/forensic/mf_overlap.h"

namespace talvorine {

std::vector<std::string> insider_report_lines(const InsiderFlowReport& report);
std::vector<std::string> mf_overlap_report_lines(const FundOverlapReport& report);

// "[EC2]" for the sample deal list of `symbol`.
void run_insider_engine(std::string_view symbol);
// "[EC4]" for the two sample funds.
void run_mf_overlap_engine();

}  // namespace talvorine
