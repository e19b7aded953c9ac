// Insider and bulk-deal tracker: aggregates disclosed deals in one stock into
// money flowing in and out and classifies the smart-money signal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talvorine {

enum class DealKind : std::uint8_t {
  BulkDeal = 0,
  BlockDeal = 1,
  InsiderBuy = 2,
  HalfWeightInsiderBuy = 3,
  InsiderSell = 4,
  InsiderDisposal = 5,
};
std::string_view variant_name(DealKind kind);

enum class InsiderSignal : std::uint8_t {
  HeavyInstitutionalAccumulation,
  AggressivePromoterBuying,
  NeutralRoutineRebalancing,
  PromoterDistributionDumping,
  HighPanicExodus,
};
std::string_view variant_name(InsiderSignal signal);

struct InsiderDeal {
  std::string symbol;
  std::string insider_role;
  std::int64_t quantity = 0;
  double price = 0.0;
  double value_cr = 0.0;
  double pre_holding_pct = 0.0;
  double post_holding_pct = 0.0;
  bool is_promoter_group = false;
  DealKind kind = DealKind::BulkDeal;
};

struct InsiderFlowReport {
  std::string symbol;
  std::string narrative;
  double inflow_cr = 0.0;
  double outflow_cr = 0.0;
  double net_inflow_cr = 0.0;
  std::int64_t net_shares = 0;
  double confidence = 95.0;
  InsiderSignal signal = InsiderSignal::NeutralRoutineRebalancing;
};

// Aggregates the deals in order. Net shares saturate at the int64 limits.
InsiderFlowReport analyze_insider_deals(std::string_view symbol, const std::vector<InsiderDeal>& deals);

std::vector<InsiderDeal> insider_sample_deals(std::string_view symbol);

}  // namespace talvorine
