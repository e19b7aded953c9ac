/*
 * Projects five years of capacity, utilisation and earnings, and the growth rates they imply.
 * project_s_curve steps capacity and utilisation forward once per year and derives revenue,
 * EBITDA, PAT and EPS from them. It then compares year five with base figures built from
 * base_revenue and the same margins.
 */
#include "engine/analysis/s_curve.h"

#include <cmath>

namespace talvorine {
namespace {

// Five-year compound growth in percent from `from` to `to`.
double five_year_cagr_pct(double to, double from) { return (std::pow(to / from, 0.2) - 1.0) * 100.0; }

}  // namespace

// The five-year CAGR is the fifth root of the growth ratio: revenue going from 100 to 200 gives
// 2^0.2 ≈ 1.1487, about 14.9 percent.
SCurveProjection project_s_curve(std::string scenario, double base_revenue, double ebitda_margin_pct,
                                 double pat_margin_pct, double shares, double capacity, double utilization_pct,
                                 double capacity_growth_pct, double utilization_step_pts) {
  SCurveProjection p;
  p.scenario = std::move(scenario);
  p.years.reserve(kSCurveYears);
  double c = capacity;
  double u = utilization_pct;
  for (std::int32_t year = 1; year <= kSCurveYears; ++year) {
    // Utilisation rises before capacity grows each year, and the cap applies from year one: 85
    // with a step of 10 gives 90, not 95.
    u = std::fmin(u + utilization_step_pts, 90.0);
    c = c * (1.0 + capacity_growth_pct / 100.0);
    // Revenue is utilisation times capacity, so 60 percent of 1000 gives 600.
    const double revenue = u / 100.0 * c;
    const double ebitda = ebitda_margin_pct / 100.0 * revenue;
    const double pat = pat_margin_pct / 100.0 * revenue;
    // EPS is PAT divided by shares, so shares must be non-zero.
    p.years.push_back(SCurveYear{c, u, revenue, ebitda, pat, pat / shares, year});
  }

  const SCurveYear& last = p.years.back();
  // A non-positive base or final revenue gives 0 instead of taking a fractional power of a
  // non-positive ratio.
  p.revenue_cagr_pct =
      (base_revenue <= 0.0 || last.revenue <= 0.0) ? 0.0 : five_year_cagr_pct(last.revenue, base_revenue);
  // The base EBITDA is floored at 0.01 so the ratio never divides by zero. A zero base revenue
  // therefore yields a very large CAGR rather than 0.
  const double base_ebitda = std::fmax(base_revenue * ebitda_margin_pct / 100.0, 0.01);
  p.ebitda_cagr_pct = last.ebitda <= 0.0 ? 0.0 : five_year_cagr_pct(last.ebitda, base_ebitda);
  // The base PAT gets the same 0.01 floor, and a non-positive final PAT reports 0.
  const double base_pat = std::fmax(pat_margin_pct / 100.0 * base_revenue, 0.01);
  p.pat_cagr_pct = last.pat <= 0.0 ? 0.0 : five_year_cagr_pct(last.pat, base_pat);
  return p;
}

}  // namespace talvorine
