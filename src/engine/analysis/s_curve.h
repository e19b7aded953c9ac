// Five-year S-curve projection: capacity grows at a fixed rate while
// utilisation climbs by a fixed step up to 90 percent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace talvorine {

struct SCurveYear {
  double capacity = 0.0;
  double utilization_pct = 0.0;  // never above 90
  double revenue = 0.0;          // utilization_pct / 100 * capacity
  double ebitda = 0.0;
  double pat = 0.0;
  double eps = 0.0;
  std::int32_t year = 0;  // 1 to 5

  bool operator==(const SCurveYear&) const = default;
};

struct SCurveProjection {
  std::string scenario;
  std::vector<SCurveYear> years;  // exactly five, years 1 to 5
  double revenue_cagr_pct = 0.0;  // year 5 against base_revenue
  double ebitda_cagr_pct = 0.0;   // year 5 against base_revenue * EBITDA margin
  double pat_cagr_pct = 0.0;      // year 5 against base_revenue * PAT margin

  bool operator==(const SCurveProjection&) const = default;
};

inline constexpr int kSCurveYears = 5;

SCurveProjection project_s_curve(std::string scenario, double base_revenue, double ebitda_margin_pct,
                                 double pat_margin_pct, double shares, double capacity, double utilization_pct,
                                 double capacity_growth_pct, double utilization_step_pts);

}  // namespace talvorine
