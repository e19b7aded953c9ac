/*
 * Classifies a symbol's insider and bulk or block deal flow into a signal with a narrative line.
 * analyze_insider_deals makes one pass over the deals. By deal kind, it adds crore values to
 * inflow or outflow and adjusts a saturating net share count. It then tests the totals against
 * fixed thresholds in priority order. insider_sample_deals supplies a single InsiderBuy deal for
 * the given symbol.
 */
#include "engine/forensic/insider_tracker.h"

#include <cmath>
#include <limits>

#include "platform/format.h"

namespace talvorine {
namespace {

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // Signed overflow can only go upward when b is positive and downward otherwise, so the sign of b
  // picks the bound: max plus 1 stays at max.
  return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
  std::int64_t diff = 0;
  if (!__builtin_sub_overflow(a, b, &diff)) return diff;
  // For subtraction the direction flips: a negative b overflows upward, so min minus 1 stays at
  // min.
  return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

}  // namespace

std::string_view variant_name(DealKind kind) {
  switch (kind) {
    case DealKind::BulkDeal:
      return "BulkDeal";
    case DealKind::BlockDeal:
      return "BlockDeal";
    case DealKind::InsiderBuy:
      return "InsiderBuy";
    case DealKind::HalfWeightInsiderBuy:
      return "HalfWeightInsiderBuy";
    case DealKind::InsiderSell:
      return "InsiderSell";
    case DealKind::InsiderDisposal:
      return "InsiderDisposal";
  }
  return "Unknown";
}

std::string_view variant_name(InsiderSignal signal) {
  switch (signal) {
    case InsiderSignal::HeavyInstitutionalAccumulation:
      return "HeavyInstitutionalAccumulation";
    case InsiderSignal::AggressivePromoterBuying:
      return "AggressivePromoterBuying";
    case InsiderSignal::NeutralRoutineRebalancing:
      return "NeutralRoutineRebalancing";
    case InsiderSignal::PromoterDistributionDumping:
      return "PromoterDistributionDumping";
    case InsiderSignal::HighPanicExodus:
      return "HighPanicExodus";
  }
  return "Unknown";
}

InsiderFlowReport analyze_insider_deals(std::string_view symbol, const std::vector<InsiderDeal>& deals) {
  double inflow = 0.0;
  double outflow = 0.0;
  std::int64_t net_shares = 0;
  std::uint64_t disposals = 0;
  for (const InsiderDeal& deal : deals) {
    switch (deal.kind) {
      case DealKind::BulkDeal:
      case DealKind::BlockDeal:
        // Bulk and block deals count by holding change alone: a rise is inflow, and an unchanged
        // or lower holding is outflow. They change neither net_shares nor the disposal count.
        if (deal.post_holding_pct > deal.pre_holding_pct) {
          inflow += deal.value_cr;
        } else {
          outflow += deal.value_cr;
        }
        break;
      case DealKind::InsiderBuy:
        net_shares = saturating_add(net_shares, deal.quantity);
        inflow += deal.value_cr;
        break;
      case DealKind::HalfWeightInsiderBuy:
        // Half-weight buys add half their value and no shares, so they can raise inflow without
        // making net_shares positive.
        inflow += deal.value_cr * 0.5;
        break;
      case DealKind::InsiderSell:
      case DealKind::InsiderDisposal:
        net_shares = saturating_sub(net_shares, deal.quantity);
        outflow += deal.value_cr;
        ++disposals;
        break;
    }
  }

  InsiderFlowReport report;
  report.symbol = std::string(symbol);
  report.inflow_cr = inflow;
  report.outflow_cr = outflow;
  report.net_inflow_cr = inflow - outflow;
  report.net_shares = net_shares;
  const double net = report.net_inflow_cr;
  // The order of the tests sets priority: an outflow of 30 with net_shares at -1000 reads as
  // dumping, even if inflow is 200 and net is +170.
  if (outflow > 25.0 && net_shares < 0) {
    report.signal = InsiderSignal::PromoterDistributionDumping;
    report.narrative =
        fmt("BEARISH: Promoters/KMP offloading stakes! Net sold ₹{:.1} Cr across {} disposals", outflow, disposals);
  } else if (inflow > 20.0 && net_shares > 0) {
    report.signal = InsiderSignal::AggressivePromoterBuying;
    report.narrative = fmt("BULLISH: Promoters accumulating! Added {} net shares (₹{:.1} Cr)", net_shares, inflow);
  } else if (net > 50.0) {
    report.signal = InsiderSignal::HeavyInstitutionalAccumulation;
    report.narrative = fmt("INSTITUTIONAL BUYING: Substantial net block inflow of ₹{:.1} Cr", net);
  } else if (net < -50.0) {
    report.signal = InsiderSignal::HighPanicExodus;
    report.narrative = fmt("ALERT: Large-scale institutional unloading. Net outflow of ₹{:.1} Cr", std::fabs(net));
  } else {
    // An empty deal list ends here, with all totals at zero.
    report.signal = InsiderSignal::NeutralRoutineRebalancing;
    report.narrative = "Balanced volume without aggressive directional insider concentration.";
  }
  return report;
}

std::vector<InsiderDeal> insider_sample_deals(std::string_view symbol) {
  return {InsiderDeal{std::string(symbol), "Executive Director Family", 80000, 14850.0, 118.8, 34.2, 34.5, true,
                      DealKind::InsiderBuy}};
}

}  // namespace talvorine
