// Sector market-size (TAM) outlook: the company's share of its sector's
// addressable market, bear/base/bull five-year S-curve projections inside it
// and a TAM score from 1 to 10.
#pragma once

#include <string_view>

#include "engine/analysis/s_curve.h"
#include "engine/analysis/stock_record.h"

namespace talvorine {

struct TamOutlook {
  SCurveProjection bear;
  SCurveProjection base;
  SCurveProjection bull;
  double tam_cr = 0.0;
  double market_share_pct = 0.0;  // clamped to [0.01, 95]
  float tam_score = 0.0F;         // 1.0 to 10.0

  bool operator==(const TamOutlook&) const = default;
};

// Total addressable market (rupee crore) and industry growth (percent a year)
// of a sector.
struct SectorTam {
  double tam_cr;
  double growth_pct;
};

// The first keyword group whose keyword occurs in the lower-cased label, or
// the default row.
SectorTam lookup_sector_tam(std::string_view sector);

// Score from 1 to 10 from the base projection's revenue growth and the
// headroom left in the market (100 / share).
float tam_score(double base_cagr_pct, double market_share_pct);

TamOutlook build_tam_outlook(const StockRecord& record);

}  // namespace talvorine
