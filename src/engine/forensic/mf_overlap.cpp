/*
 * Builds a map of fund A's weights by symbol, then walks fund B's holdings. Each symbol held by
 * both adds the smaller of its two weights to the overlap. The total picks one of three advice
 * tiers.
 */
#include "engine/forensic/mf_overlap.h"

#include <cmath>
#include <unordered_map>

#include "platform/format.h"

namespace talvorine {

FundOverlapReport compute_fund_overlap(const FundPortfolio& a, const FundPortfolio& b) {
  std::unordered_map<std::string, double> weights_a;
  for (const FundHolding& h : a.holdings) weights_a.insert_or_assign(h.symbol, h.weight_pct);

  FundOverlapReport report;
  report.fund_a = a.name;
  report.fund_b = b.name;
  for (const FundHolding& h : b.holdings) {
    auto it = weights_a.find(h.symbol);
    if (it == weights_a.end()) continue;
    ++report.common_holdings;
    // Sample funds: DIXON adds min(8.5, 9.2) = 8.5 and BEL adds min(9.0, 7.8) = 7.8. That gives
    // 16.3% over two common holdings, which lands in the diversification tier.
    report.weighted_overlap_pct += std::fmin(it->second, h.weight_pct);
  }
  const double overlap = report.weighted_overlap_pct;
  // The bounds are strict: exactly 65.0 falls to the moderate tier and exactly 40.0 to the
  // diversification tier. Only the top tier sets fee_drag and is_redundant; the others keep their
  // defaults.
  if (overlap > 65.0) {
    report.advice =
        fmt("REDUNDANCY WARNING: {:.1}% portfolio overlap! You are paying two active fund management "
            "fees for virtually the identical basket of stocks. Consolidate to eliminate fee drag.",
            overlap);
    report.fee_drag = 160.0;
    report.is_redundant = true;
  } else if (overlap > 40.0) {
    report.advice =
        fmt("MODERATE OVERLAP: {:.1}% common holdings. Rebalance if seeking genuine diversification.", overlap);
  } else {
    report.advice = fmt("EXCELLENT DIVERSIFICATION: Only {:.1}% overlap. Complementary asset allocations.", overlap);
  }
  return report;
}

FundPortfolio mf_sample_fund_a() {
  return {"Talvorine Bluechip Leaders", "Large Cap", {{"DIXON", 8.5}, {"BEL", 9.0}, {"HAL", 7.5}}};
}

FundPortfolio mf_sample_fund_b() {
  return {"National Manufacturing Opportunities", "Thematic EMS", {{"DIXON", 9.2}, {"KAYNES", 8.0}, {"BEL", 7.8}}};
}

}  // namespace talvorine
