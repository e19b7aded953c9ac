// Balance-sheet and earnings ratios of one company's latest statements, with
// a fundamental health score from 1 to 10.
#pragma once

#include <optional>

#include "engine/analysis/stock_record.h"

namespace talvorine {

struct FundamentalRatios {
  double roce_pct = 0.0;          // EBIT / capital employed, percent
  double debt_to_equity = 0.0;    // multiple
  double margin_trend_pts = 0.0;  // latest EBITDA margin minus the median margin
  double pe_zscore = 0.0;         // trailing P/E against its history, in std devs
  double cfo_to_pat = 0.0;        // cash conversion
  double current_ratio = 0.0;
  double interest_coverage = 0.0;
  float health_score = 0.0F;  // 1.0 to 10.0

  bool operator==(const FundamentalRatios&) const = default;
};

// Ratios of the last income, balance and cash-flow rows. Absent when the
// record has no income rows or no balance rows; a missing cash-flow row
// counts as full cash conversion.
std::optional<FundamentalRatios> compute_fundamental_ratios(const StockRecord& record);

}  // namespace talvorine
