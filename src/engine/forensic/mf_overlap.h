// Mutual-fund overlap auditor: how much of two funds' money sits in the same
// stocks, and whether holding both is redundant.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace talvorine {

struct FundHolding {
  std::string symbol;
  double weight_pct = 0.0;
};

struct FundPortfolio {
  std::string name;
  std::string category;
  std::vector<FundHolding> holdings;  // portfolio order
};

struct FundOverlapReport {
  std::string fund_a;
  std::string fund_b;
  std::string advice;
  double weighted_overlap_pct = 0.0;
  std::uint64_t common_holdings = 0;
  double fee_drag = 0.0;
  bool is_redundant = false;
};

// Weighted overlap: for each holding of `b` whose symbol fund `a` holds, the
// smaller of the two weights. A symbol repeated in `a` keeps its last weight;
// one repeated in `b` counts each time.
FundOverlapReport compute_fund_overlap(const FundPortfolio& a, const FundPortfolio& b);

FundPortfolio mf_sample_fund_a();
FundPortfolio mf_sample_fund_b();

}  // namespace talvorine
