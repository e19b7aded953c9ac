/*
 * Builds three-year bear, base and bull price targets for one company. Trailing EPS comes from the
 * latest income row, or from price over P/E when there are none. A non-positive EPS takes the
 * fixed loss-maker path and returns early. Otherwise each case compounds EPS for three years at a
 * growth rate derived from the TAM base CAGR and applies an exit multiple, and finish_case then
 * adds upside and CAGR. A blind-spot index scores ROCE, growth, multiple, pledge and policy
 * benefit.
 */
#include "engine/analysis/valuation.h"

#include <cmath>

#include "platform/format.h"
#include "platform/rounding.h"

namespace talvorine {
namespace {

constexpr std::string_view kEarningDisclaimer =
    "RESEARCH & QUANTITATIVE SCENARIO SIMULATION ONLY: Under SEBI (Research Analysts) Regulations, "
    "2014, these mathematical scenario outputs are educational simulations based on historic "
    "financial statements and probabilistic multiple expansion. They do not constitute formal "
    "investment advice or a solicitation to buy or sell securities.";

double cube(double f) { return f * f * f; }

// Compound yearly return in percent over three years from price p to target t.
double three_year_cagr(double target, double p) {
  // A target of zero or less gives 0, because the cube root of a negative ratio would not be a
  // number. Example: target 133.1 over price 100 gives a cube root of 1.1, which is 10.0 percent.
  return target > 0.0 ? round1((std::pow(target / p, 1.0 / 3.0) - 1.0) * 100.0) : 0.0;
}

void finish_case(ValuationCase& c, double p) {
  c.upside_pct = round1((c.target_price - p) / p * 100.0);
  c.cagr_pct = three_year_cagr(c.target_price, p);
}

struct BullMultiple {
  double multiplier;
  double floor;
  double cap;
};

// Example: ROCE 30 with no pledge and a current P/E of 20 gives 1.6 x 20 = 32, which lies inside
// 25 to 45.
BullMultiple bull_multiple(double roce, double pledge) {
  if (roce >= 25.0 && pledge == 0.0) return {1.6, 25.0, 45.0};
  if (roce >= 18.0) return {1.35, 20.0, 35.0};
  return {1.15, 15.0, 28.0};
}

// The five parts add up to at most 100. Example: ROCE 22 gives 30, growth 16 gives 15 and multiple
// 17 gives 25. That is 70, which reaches the threshold even without the pledge and beneficiary
// points.
double blind_spot_index(double roce, double growth, double multiple, double pledge, bool beneficiary) {
  double index = 0.0;
  if (roce >= 20.0) {
    index += 30.0;
  } else if (roce >= 15.0) {
    index += 15.0;
  }
  if (growth >= 25.0) {
    index += 25.0;
  } else if (growth >= 15.0) {
    index += 15.0;
  }
  if (multiple <= 18.0) {
    index += 25.0;
  } else if (multiple <= 25.0) {
    index += 15.0;
  }
  if (pledge == 0.0) index += 10.0;
  if (beneficiary) index += 10.0;
  return index;
}

// Fixed turnaround scenarios for a company with no positive trailing EPS.
void value_loss_maker(ScenarioValuation& v, double eps) {
  const double p = v.price;
  // For price 200 the bear target is 100, a CAGR of about -20.6 percent. The bull target is 270,
  // about 10.5 percent a year. The base case keeps the price, so its upside and CAGR are 0.
  v.bear = {"Bear Case (Continued Cash Burn / Share Dilution)", round2(1.5 * eps), 0.0, round2(0.5 * p), -50.0, 0.0};
  v.bear.cagr_pct = three_year_cagr(v.bear.target_price, p);
  v.base = {"Base Case (Break-Even Trajectory / Operational Restructuring)", 0.0, 0.0, p, 0.0, 0.0};
  v.bull = {"Turnaround Speculative Case (Turnaround to Modest Profitability)", 1.0, 15.0, round2(1.35 * p), 35.0, 0.0};
  v.bull.cagr_pct = three_year_cagr(v.bull.target_price, p);
  v.disclaimer =
      fmt("RESEARCH & QUANTITATIVE SCENARIO SIMULATION ONLY: [ALERT: {} is currently loss-making with "
          "trailing EPS of {:.2}. Trailing P/E is N/A.]",
          v.symbol, eps);
  // No multiple and no blind-spot index for a loss-maker: both stay 0.
}

}  // namespace

double projected_share_pct(const TamOutlook& tam) {
  if (tam.bull.years.size() >= 3) return tam.bull.years[2].utilization_pct;
  return 1.5 * tam.market_share_pct;
}

double assumed_pledge_pct(bool has_pledge_mentions) { return has_pledge_mentions ? 15.0 : 0.0; }

ScenarioValuation build_scenario_valuation(std::string_view symbol, const StockRecord& record,
                                           const std::optional<FundamentalRatios>& ratios, const TamOutlook& tam,
                                           double assumed_pledge, bool asymmetric_beneficiary) {
  ScenarioValuation v;
  v.symbol = symbol;
  const double p = std::fmax(record.price, 1.0);
  // Without statements, EPS is price over P/E, with both the P/E and the result floored at 1, so
  // such a record never takes the loss-maker path.
  const double eps = record.income_statements.empty() ? std::fmax(record.price / std::fmax(record.pe_ratio, 1.0), 1.0)
                                                      : record.income_statements.back().eps;
  v.price = p;
  v.eps = eps;

  if (eps <= 0.0) {
    value_loss_maker(v, eps);
    return v;
  }

  // When ratios are absent, ROCE defaults to 15.
  const double roce = ratios ? ratios->roce_pct : 15.0;
  const double g = tam.base.revenue_cagr_pct;
  const double share = tam.market_share_pct;
  const double share_y3 = projected_share_pct(tam);
  // The current P/E, at least 1, is the base case's exit multiple and the input to the other two
  // multiples.
  const double q = std::fmax(p / eps, 1.0);

  {
    const double f = std::fmax(0.4 * g, 0.0) / 100.0 + 1.0;
    const double m = std::fmax(0.8 * q, 8.0);
    // The bear case grows at 40 percent of the base CAGR, never negative, and takes 90 percent of
    // the result. Example: EPS 10 and CAGR 10 give 1.04 cubed x 9, which is 10.12. The multiple is
    // 80 percent of the P/E, at least 8.
    const double e = round2(cube(f) * eps * 0.9);
    v.bear = {"Bear Case (Industry Deceleration / Margin Compression)", e, round1(m), round2(m * e), 0.0, 0.0};
  }
  {
    const double f = g / 100.0 + 1.0;
    // Example: EPS 10 at a 10 percent CAGR gives 13.31; at P/E 20 the target is 266.2.
    const double e = round2(cube(f) * eps);
    v.base = {"Base Case (Organic Industry Growth + Steady Margins)", e, round1(q), round2(q * e), 0.0, 0.0};
  }
  {
    const double bonus = share_y3 > share ? 2.0 * (share_y3 - share) : 0.0;
    // Example: CAGR 10 with a share going from 2 to 3 gives a bonus of 2. The rate is then (13 +
    // 2) x 1.35 = 20.25 percent, and EPS 10 becomes 17.39.
    const double f = (1.3 * g + bonus) * 1.35 / 100.0 + 1.0;
    const double e = round2(cube(f) * eps);
    const BullMultiple bm = bull_multiple(roce, assumed_pledge);
    const double m = std::fmin(bm.cap, std::fmax(bm.floor, bm.multiplier * q));
    // The stored pe is rounded to one decimal, but the target uses the unrounded multiple, so it
    // can differ slightly from eps x pe.
    v.bull = {"Super-Cycle Bull Case (Market Share Accretion + Institutional Multiple Expansion)",
              e,
              round1(m),
              round2(e * m),
              0.0,
              0.0};
  }
  finish_case(v.bear, p);
  finish_case(v.base, p);
  finish_case(v.bull, p);

  v.blind_spot_index = blind_spot_index(roce, g, q, assumed_pledge, asymmetric_beneficiary);
  v.blind_spot_detected = v.blind_spot_index >= kBlindSpotThreshold;
  v.disclaimer = kEarningDisclaimer;
  v.current_pe = round1(q);
  return v;
}

}  // namespace talvorine
