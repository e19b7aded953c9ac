/*
 * Checks analyze_insider_deals, which folds a list of InsiderDeal values into inflow and outflow
 * in crore, a saturating net share count, one InsiderSignal and a matching narrative. Bulk and
 * block deals count as inflow or outflow depending on whether the holding rose. The signal then
 * follows fixed crore thresholds, and each threshold is probed at its exact value and just past
 * it.
 */
#include "engine/forensic/insider_tracker.h"

#include <gtest/gtest.h>

#include <limits>

namespace talvorine {
namespace {

// Builds a deal in which only the kind, value, quantity and before and after holdings vary. By
// default the holding goes from 10.0 to 11.0, so a bulk or block deal counts as inflow.
InsiderDeal deal(DealKind kind, double value_cr, std::int64_t quantity = 1000, double pre = 10.0, double post = 11.0) {
  return InsiderDeal{"X", "Director", quantity, 100.0, value_cr, pre, post, true, kind};
}

// The sample deals are all inflow, 118.8 Cr for 80000 net shares, which gives the aggressive
// buying signal at 95 confidence.
TEST(InsiderTracker, BuiltInDeal) {
  InsiderFlowReport r = analyze_insider_deals("DIXON", insider_sample_deals("DIXON"));
  EXPECT_EQ(r.symbol, "DIXON");
  EXPECT_DOUBLE_EQ(r.inflow_cr, 118.8);
  EXPECT_DOUBLE_EQ(r.outflow_cr, 0.0);
  EXPECT_EQ(r.net_shares, 80000);
  EXPECT_EQ(r.signal, InsiderSignal::AggressivePromoterBuying);
  EXPECT_EQ(r.narrative, "BULLISH: Promoters accumulating! Added 80000 net shares (₹118.8 Cr)");
  EXPECT_DOUBLE_EQ(r.confidence, 95.0);
}

// From the rows: sells and disposals above 25 Cr in total are dumping, buys above 20 Cr are
// aggressive buying, and net flows above 50 Cr in either direction are institutional. Exactly 25,
// 20 and 50 all fall through to neutral. Narratives round to one decimal, so 50.25 prints as 50.2.
// In the mixed row the 30 Cr sale is over 25, yet the 150 shares gained decide the signal.
TEST(InsiderTracker, SignalRulesAndNarratives) {
  struct Case {
    const char* name;
    std::vector<InsiderDeal> deals;
    InsiderSignal signal;
    const char* narrative;
  } cases[] = {
      {"two disposals above 25 Cr",
       {deal(DealKind::InsiderSell, 20.0, 500), deal(DealKind::InsiderDisposal, 10.5, 700)},
       InsiderSignal::PromoterDistributionDumping,
       "BEARISH: Promoters/KMP offloading stakes! Net sold ₹30.5 Cr across 2 disposals"},
      {"a sale of exactly 25 Cr falls through",
       {deal(DealKind::InsiderSell, 25.0, 500)},
       InsiderSignal::NeutralRoutineRebalancing,
       "Balanced volume without aggressive directional insider concentration."},
      {"a buy of exactly 20 Cr is not aggressive",
       {deal(DealKind::InsiderBuy, 20.0)},
       InsiderSignal::NeutralRoutineRebalancing,
       "Balanced volume without aggressive directional insider concentration."},
      {"net inflow of exactly 50 Cr is not heavy",
       {deal(DealKind::BulkDeal, 50.0)},
       InsiderSignal::NeutralRoutineRebalancing,
       "Balanced volume without aggressive directional insider concentration."},
      {"block inflow above 50 Cr",
       {deal(DealKind::BlockDeal, 50.25)},
       InsiderSignal::HeavyInstitutionalAccumulation,
       "INSTITUTIONAL BUYING: Substantial net block inflow of ₹50.2 Cr"},
      {"half-weight buys count half and move no shares",
       {deal(DealKind::HalfWeightInsiderBuy, 120.0)},
       InsiderSignal::HeavyInstitutionalAccumulation,
       "INSTITUTIONAL BUYING: Substantial net block inflow of ₹60.0 Cr"},
      {"unchanged holding counts as outflow",
       {deal(DealKind::BulkDeal, 60.0, 1000, 10.0, 10.0)},
       InsiderSignal::HighPanicExodus,
       "ALERT: Large-scale institutional unloading. Net outflow of ₹60.0 Cr"},
      {"net outflow of exactly 50 Cr is not an exodus",
       {deal(DealKind::BlockDeal, 50.0, 1000, 10.0, 9.0)},
       InsiderSignal::NeutralRoutineRebalancing,
       "Balanced volume without aggressive directional insider concentration."},
      {"a buy that outweighs a sale in shares",
       {deal(DealKind::InsiderSell, 30.0, 100), deal(DealKind::InsiderBuy, 21.0, 250)},
       InsiderSignal::AggressivePromoterBuying,
       "BULLISH: Promoters accumulating! Added 150 net shares (₹21.0 Cr)"},
      {"no deals",
       {},
       InsiderSignal::NeutralRoutineRebalancing,
       "Balanced volume without aggressive directional insider concentration."},
  };
  for (const Case& c : cases) {
    // Each case uses the same symbol, so only the deal list changes the outcome.
    InsiderFlowReport r = analyze_insider_deals("X", c.deals);
    EXPECT_EQ(r.signal, c.signal) << c.name;
    EXPECT_EQ(r.narrative, c.narrative) << c.name;
    // This identity holds in every case, including the empty list where all three are zero.
    EXPECT_DOUBLE_EQ(r.net_inflow_cr, r.inflow_cr - r.outflow_cr) << c.name;
  }
}

// Net shares clamp at the int64 limits rather than wrapping: two buys of kMax stay at kMax, and
// two disposals of kMax stop at kMin.
TEST(InsiderTracker, NetSharesSaturate) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(analyze_insider_deals("X", {deal(DealKind::InsiderBuy, 1.0, kMax), deal(DealKind::InsiderBuy, 1.0, kMax)})
                .net_shares,
            kMax);
  EXPECT_EQ(
      analyze_insider_deals("X", {deal(DealKind::InsiderSell, 1.0, kMax), deal(DealKind::InsiderDisposal, 1.0, kMax)})
          .net_shares,
      kMin);
  // Selling a negative quantity of the most negative size buys back to the top.
  EXPECT_EQ(analyze_insider_deals("X", {deal(DealKind::InsiderSell, 1.0, kMin)}).net_shares, kMax);
  // Selling 1 after buying kMax steps down from the limit to kMax - 1. The narrative prints that
  // count in full and shows only the 30.0 Cr that was bought.
  InsiderFlowReport r =
      analyze_insider_deals("X", {deal(DealKind::InsiderBuy, 30.0, kMax), deal(DealKind::InsiderSell, 1.0, 1)});
  EXPECT_EQ(r.net_shares, kMax - 1);
  EXPECT_EQ(r.narrative,
            "BULLISH: Promoters accumulating! Added 9223372036854775806 net shares "
            "(₹30.0 Cr)");
}

}  // namespace
}  // namespace talvorine
