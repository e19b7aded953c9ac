// The flash alpha card: a short alert about one stock that the master report
// publishes on the alert hub when the stock is an asymmetric policy
// beneficiary or an institutional blind spot.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/macro_policy.h"
#include "engine/analysis/stock_record.h"
#include "engine/analysis/tam_outlook.h"
#include "engine/analysis/valuation.h"
#include "engine/evidence/commentary_evidence.h"

namespace talvorine {

struct FlashAlphaCard {
  std::string alert_id;  // "ALPHA_<symbol>_<generated_at_ms>"
  std::string symbol;
  std::string company_name;
  std::string sector;
  std::string lead_catalyst;
  std::string policy_note;
  std::string moat_note;
  std::string market_share_note;
  std::string pledge_note;
  std::string execution_note;
  std::string target_note;
  std::string disclaimer;
  std::int64_t generated_at_ms = 0;  // UTC milliseconds since the epoch
  double price = 0.0;
  double base_target = 0.0;
  double supercycle_target = 0.0;
  double supercycle_upside_pct = 0.0;
  double conviction = 0.0;  // 50.0 to 99.0, one decimal

  bool operator==(const FlashAlphaCard&) const = default;
};

// Conviction from the 1-10 composite score: x10, clamped to [50, 99], one decimal.
double card_conviction(float composite_score);

// Everything here was already computed by the report; `catalysts` is its
// catalyst list at publication time.
FlashAlphaCard build_flash_alpha_card(std::string_view symbol, const StockRecord& record,
                                      const std::vector<std::string>& catalysts, const MacroPolicyImpact& macro,
                                      const TamOutlook& tam, const std::optional<CommentaryInsights>& commentary,
                                      const ScenarioValuation& valuation, float composite_score,
                                      std::int64_t generated_at_ms);

}  // namespace talvorine
