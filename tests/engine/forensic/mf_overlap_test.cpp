/*
 * Checks compute_fund_overlap, which matches the two funds' holdings by exact symbol, counts the
 * matches and sums the overlapped weight. That sum is then turned into advice text, a redundancy
 * flag and a fee drag figure. Overlap above 65 and above 40 select the three advice bands, and
 * each band is tested at its edge and just past it.
 */
#include "engine/forensic/mf_overlap.h"

#include <gtest/gtest.h>

namespace talvorine {
namespace {

// Every test fund shares one category, so only the name and holdings vary.
FundPortfolio fund(std::string name, std::vector<FundHolding> holdings) {
  return FundPortfolio{std::move(name), "Flexi Cap", std::move(holdings)};
}

TEST(MfOverlap, BuiltInFunds) {
  // The sample funds have two stocks in common, weighing 8.5 and 7.8, which is well inside the
  // diversified band.
  FundOverlapReport r = compute_fund_overlap(mf_sample_fund_a(), mf_sample_fund_b());
  EXPECT_EQ(r.fund_a, "Talvorine Bluechip Leaders");
  EXPECT_EQ(r.fund_b, "National Manufacturing Opportunities");
  EXPECT_EQ(r.common_holdings, 2u);
  EXPECT_DOUBLE_EQ(r.weighted_overlap_pct, 8.5 + 7.8);
  EXPECT_EQ(r.advice, "EXCELLENT DIVERSIFICATION: Only 16.3% overlap. Complementary asset allocations.");
  EXPECT_FALSE(r.is_redundant);
  EXPECT_EQ(r.fee_drag, 0.0);
}

TEST(MfOverlap, AdviceThresholds) {
  struct Case {
    double overlap;
    const char* advice;
    bool redundant;
  } cases[] = {
      {65.5,
       "REDUNDANCY WARNING: 65.5% portfolio overlap! You are paying two active fund management "
       "fees for virtually the identical basket of stocks. Consolidate to eliminate fee drag.",
       true},
      {65.0, "MODERATE OVERLAP: 65.0% common holdings. Rebalance if seeking genuine diversification.", false},
      {40.5, "MODERATE OVERLAP: 40.5% common holdings. Rebalance if seeking genuine diversification.", false},
      {40.0, "EXCELLENT DIVERSIFICATION: Only 40.0% overlap. Complementary asset allocations.", false},
  };
  for (const Case& c : cases) {
    // B holds the single stock at 10 points more than A, and the reported overlap equals A's
    // weight, so the case value appears unchanged in the advice text.
    FundOverlapReport r = compute_fund_overlap(fund("A", {{"S", c.overlap}}), fund("B", {{"S", c.overlap + 10.0}}));
    EXPECT_EQ(r.advice, c.advice) << c.overlap;
    EXPECT_EQ(r.is_redundant, c.redundant) << c.overlap;
    // Only the redundant band carries a fee drag, 160.0 in these cases.
    EXPECT_EQ(r.fee_drag, c.redundant ? 160.0 : 0.0) << c.overlap;
  }
}

TEST(MfOverlap, MatchingAndRepeats) {
  // Case-sensitive symbols do not meet; A's repeat keeps its last weight,
  // B's repeat counts twice; stocks only in A add nothing.
  FundOverlapReport r = compute_fund_overlap(fund("A", {{"DIXON", 5.0}, {"BEL", 9.0}, {"BEL", 2.0}, {"HAL", 30.0}}),
                                             fund("B", {{"Dixon", 5.0}, {"BEL", 4.0}, {"BEL", 1.5}}));
  // BEL matches once for each of B's two rows, against A's last weight of 2.0, adding 2.0 and then
  // 1.5, the smaller weight each time. DIXON and Dixon never meet.
  EXPECT_EQ(r.common_holdings, 2u);
  EXPECT_DOUBLE_EQ(r.weighted_overlap_pct, 2.0 + 1.5);

  // An empty fund gives no matches and the lowest band, printed as 0.0%.
  FundOverlapReport none = compute_fund_overlap(fund("A", {{"X", 50.0}}), fund("B", {}));
  EXPECT_EQ(none.common_holdings, 0u);
  EXPECT_EQ(none.weighted_overlap_pct, 0.0);
  EXPECT_EQ(none.advice, "EXCELLENT DIVERSIFICATION: Only 0.0% overlap. Complementary asset allocations.");
}

}  // namespace
}  // namespace talvorine
