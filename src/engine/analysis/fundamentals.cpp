/*
 * Derives ratios from a company's latest income, balance and cash-flow rows and folds them into a
 * health score. compute_fundamental_ratios fills each ratio, using a fixed fallback wherever a
 * divisor is zero or a row is missing. It then passes the filled struct to health_score.
 * median_margin is the only step that reads every income row rather than just the last.
 */
#include "engine/analysis/fundamentals.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <vector>

namespace talvorine {
namespace {

// Median of all EBITDA margins, every period included. The total order keeps
// the sort well defined even if a margin is NaN.
double median_margin(const std::vector<IncomeStatement>& rows) {
  std::vector<double> margins;
  margins.reserve(rows.size());
  for (const IncomeStatement& row : rows) margins.push_back(row.ebitda_margin_pct);
  std::sort(margins.begin(), margins.end(), [](double a, double b) { return std::strong_order(a, b) < 0; });
  const std::size_t n = margins.size();
  // An odd count takes the middle element; an even count averages the two middle ones, so margins
  // 10, 12, 14, 20 give 13.0. n is never zero here, because the caller rejects an empty income
  // list.
  if (n % 2 == 1) return margins[n / 2];
  return (margins[n / 2 - 1] + margins[n / 2]) / 2.0;
}

// Health score in single precision, adjustments applied in a fixed order.
float health_score(const FundamentalRatios& r) {
  float score;
  // The tiers are checked from the top down. A ROCE of 25 or more scores 6.5, 18 up to 25 scores
  // 6.0, below 10 scores 4.0, and 10 up to 18 scores 5.0.
  if (r.roce_pct >= 25.0) {
    score = 6.5F;
  } else if (r.roce_pct >= 18.0) {
    score = 6.0F;
  } else if (r.roce_pct < 10.0) {
    score = 4.0F;
  } else {
    score = 5.0F;
  }

  if (r.debt_to_equity <= 0.1) {
    score += 1.0F;
  } else if (r.debt_to_equity <= 0.5) {
    score += 0.5F;
  } else if (r.debt_to_equity > 1.5) {
    score -= 1.5F;
  }

  if (r.margin_trend_pts > 2.0) {
    score += 0.8F;
  } else if (r.margin_trend_pts < -2.0) {
    score -= 0.8F;
  }

  if (r.pe_zscore < -1.0) {
    score += 0.7F;
  } else if (r.pe_zscore > 2.0) {
    score -= 0.7F;
  }

  if (r.cfo_to_pat >= 1.0) {
    score += 0.5F;
  } else if (r.cfo_to_pat < 0.5) {
    score -= 1.0F;
  }

  if (r.interest_coverage > 8.0) {
    score += 0.5F;
  } else if (r.interest_coverage < 2.0) {
    score -= 1.0F;
  }

  // Clamps the score to [1, 10]. Example: ROCE 8, D/E 2.0, margin trend -3, P/E z 2.5, cash
  // conversion -1 and coverage 1.5 give 4.0-1.5-0.8-0.7-1.0-1.0 = -1.0, which clamps to 1.0.
  return std::fmin(std::fmax(score, 1.0F), 10.0F);
}

}  // namespace

std::optional<FundamentalRatios> compute_fundamental_ratios(const StockRecord& record) {
  // The last row of each list is taken as the latest period.
  if (record.income_statements.empty() || record.balance_sheets.empty()) return std::nullopt;
  const IncomeStatement& inc = record.income_statements.back();
  const BalanceSheet& bal = record.balance_sheets.back();

  FundamentalRatios r;
  const double equity = bal.share_capital_cr + bal.reserves_cr;
  // Zero or negative equity yields 999.0, which falls into the over-1.5 debt penalty.
  r.debt_to_equity = equity > 0.0 ? bal.total_debt_cr / equity : 999.0;

  const double ebit = inc.ebitda_cr - inc.depreciation_cr;
  const double capital_employed = equity + bal.total_debt_cr;
  // EBIT is EBITDA less depreciation, and capital employed is equity plus debt. For example, EBIT
  // 30 over 100 + 50 gives 20 percent.
  r.roce_pct = capital_employed > 0.0 ? ebit / capital_employed * 100.0 : 0.0;

  r.margin_trend_pts = inc.ebitda_margin_pct - median_margin(record.income_statements);

  if (record.cash_flows.empty()) {
    r.cfo_to_pat = 1.0;
  } else {
    const double cfo = record.cash_flows.back().operating_cash_flow_cr;
    // A loss or a negative operating cash flow gives -1.0, which the score treats as poor
    // conversion (below 0.5).
    r.cfo_to_pat = (inc.pat_cr > 0.0 && cfo > 0.0) ? cfo / inc.pat_cr : -1.0;
  }

  r.current_ratio = bal.current_liabilities_cr > 0.0 ? bal.current_assets_cr / bal.current_liabilities_cr : 1.5;
  // Interest at or below 0.001 counts as debt-free and yields 99.0, which earns the coverage
  // bonus.
  r.interest_coverage = inc.interest_cr > 0.001 ? ebit / inc.interest_cr : 99.0;

  // A near-zero P/E standard deviation is replaced by 1.0, so the z-score stays finite and becomes
  // a plain difference from the mean.
  const double sd = record.pe_std_dev > 0.001 ? record.pe_std_dev : 1.0;
  r.pe_zscore = (record.pe_ratio - record.pe_mean) / sd;

  r.health_score = health_score(r);
  return r;
}

}  // namespace talvorine
