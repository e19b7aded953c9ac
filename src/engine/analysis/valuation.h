// Three-year scenario valuation (bear, base, bull targets from projected
// earnings and exit multiples) and the blind-spot index, a 0-100 measure of
// how far the market may be overlooking a company.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/analysis/fundamentals.h"
#include "engine/analysis/stock_record.h"
#include "engine/analysis/tam_outlook.h"

namespace talvorine {

struct ValuationCase {
  std::string label;
  double eps = 0.0;           // projected EPS in three years, two decimals
  double pe = 0.0;            // exit multiple, one decimal
  double target_price = 0.0;  // two decimals
  double upside_pct = 0.0;    // one decimal
  double cagr_pct = 0.0;      // three-year compound return, one decimal

  bool operator==(const ValuationCase&) const = default;
};

struct ScenarioValuation {
  std::string symbol;
  ValuationCase bear;
  ValuationCase base;
  ValuationCase bull;
  std::string disclaimer;
  double price = 0.0;       // today's price as used, at least 1.0
  double current_pe = 0.0;  // one decimal; 0 for a loss-maker
  double eps = 0.0;         // trailing EPS used, unrounded
  double blind_spot_index = 0.0;
  bool blind_spot_detected = false;  // index >= 70

  bool operator==(const ScenarioValuation&) const = default;
};

inline constexpr double kBlindSpotThreshold = 70.0;

// Market share in year 3 of the bull projection (1.5 x today's share when
// that projection is shorter).
double projected_share_pct(const TamOutlook& tam);

// Promoter pledge assumed by the valuation: 15 percent when the commentary
// scan found pledge mentions, else 0. Callers pass
// `insights && !insights->pledge_mentions.empty()`.
double assumed_pledge_pct(bool has_pledge_mentions);

// `assumed_pledge` is assumed_pledge_pct(...) of the report's commentary;
// `asymmetric_beneficiary` is the macro and policy assessment's flag.
ScenarioValuation build_scenario_valuation(std::string_view symbol, const StockRecord& record,
                                           const std::optional<FundamentalRatios>& ratios, const TamOutlook& tam,
                                           double assumed_pledge, bool asymmetric_beneficiary);

}  // namespace talvorine
