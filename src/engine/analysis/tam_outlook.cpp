/*
 * Sector market-size (TAM) outlook for one company. The sector label is matched against an ordered
 * keyword table to pick a market size and growth rate, and the latest income row supplies revenue
 * and margins. These set today's share of the market, which is clamped. Three S-curve projections
 * are then built with scaled margins, share and growth. The base projection's revenue growth and
 * the share feed tam_score.
 */
#include "engine/analysis/tam_outlook.h"

#include <cmath>
#include <span>

#include "engine/evidence/keyword_match.h"

namespace talvorine {
namespace {

// A keyword group and the market size and growth it maps to; the span views one of the static
// keyword arrays below.
struct TamRow {
  std::span<const std::string_view> keywords;
  SectorTam tam;
};

constexpr std::string_view kItWords[] = {"it", "information", "software", "tech"};
constexpr std::string_view kFinanceWords[] = {"bank", "financial", "nbfc", "insurance"};
constexpr std::string_view kAutoWords[] = {"auto", "motor", "ev", "vehicle"};
constexpr std::string_view kPharmaWords[] = {"pharma", "health", "drug", "bio"};
constexpr std::string_view kConsumerWords[] = {"fmcg", "consumer", "food", "beverage"};
constexpr std::string_view kInfraWords[] = {"infra", "capital", "power", "energy", "engineer"};
constexpr std::string_view kChemicalWords[] = {"chem", "specialty", "paint"};
constexpr std::string_view kMetalWords[] = {"metal", "steel", "mining"};
constexpr std::string_view kTelecomWords[] = {"telecom", "digital", "media"};

// Tested in order; short keywords deliberately catch longer words ("it" in
// "capital"), so the order decides.
constexpr TamRow kSectorTamTable[] = {
    {kItWords, {2'100'000.0, 9.5}},      {kFinanceWords, {18'000'000.0, 13.0}}, {kAutoWords, {1'200'000.0, 11.5}},
    {kPharmaWords, {450'000.0, 10.5}},   {kConsumerWords, {1'100'000.0, 9.0}},  {kInfraWords, {1'500'000.0, 15.0}},
    {kChemicalWords, {350'000.0, 12.0}}, {kMetalWords, {800'000.0, 7.5}},       {kTelecomWords, {400'000.0, 12.5}},
};
// Used when no keyword matches, for example an empty sector label.
constexpr SectorTam kDefaultSectorTam{2'500'000.0, 10.0};

}  // namespace

// Starts from a growth band and then adjusts for headroom. Example: growth 9.5 falls in the 6 to
// 12 band and gives 5.0; a 4.76 percent share gives headroom 21, which adds 1.5, so the score is
// 6.5.
float tam_score(double base_cagr_pct, double market_share_pct) {
  const double g = base_cagr_pct;
  float score;
  if (g >= 25.0) {
    score = 7.5F;
  } else if (g >= 18.0) {
    score = 6.8F;
  } else if (g >= 12.0) {
    score = 6.0F;
  } else if (g < 6.0) {
    score = 3.5F;
  } else {
    score = 5.0F;
  }

  // A share of zero or less is treated as headroom 10. Headroom from 1.5 up to 4 leaves the score
  // unchanged, and a share above about 66.7 percent subtracts 1.
  const double headroom = market_share_pct > 0.0 ? 100.0 / market_share_pct : 10.0;
  if (headroom >= 10.0) {
    score += 1.5F;
  } else if (headroom >= 4.0) {
    score += 0.8F;
  } else if (headroom < 1.5) {
    score -= 1.0F;
  }
  return std::fmin(std::fmax(score, 1.0F), 10.0F);
}

// Example: "Private Banks" lower-cases to "private banks" and matches "bank", which gives
// 18,000,000 crore at 13 percent.
SectorTam lookup_sector_tam(std::string_view sector) {
  const std::string lowered = lower_label(sector);
  for (const TamRow& row : kSectorTamTable) {
    if (contains_any(lowered, row.keywords)) return row.tam;
  }
  return kDefaultSectorTam;
}

TamOutlook build_tam_outlook(const StockRecord& record) {
  // These defaults apply when the record has no income rows.
  double base_revenue = 1000.0;
  double ebitda_margin = 15.0;
  double pat_margin = 10.0;
  if (!record.income_statements.empty()) {
    const IncomeStatement& inc = record.income_statements.back();
    base_revenue = inc.revenue_cr;
    ebitda_margin = inc.ebitda_margin_pct;
    // Flooring the divisor at 1 keeps a zero revenue from dividing by zero.
    pat_margin = inc.pat_cr / std::fmax(inc.revenue_cr, 1.0) * 100.0;
  }

  const SectorTam sector = lookup_sector_tam(record.sector);
  // Example: revenue 100,000 against a 2,100,000 TAM gives a 4.76 percent share. A zero revenue is
  // lifted to 0.01.
  const double share = std::fmin(std::fmax(base_revenue / sector.tam_cr * 100.0, 0.01), 95.0);

  // Share count is market cap over price, with the price floored at 1. Counts at or below 0.001,
  // including zero market cap, become 1.
  double shares = record.market_cap_cr / std::fmax(record.price, 1.0);
  if (shares <= 0.001) shares = 1.0;

  const double g = sector.growth_pct;
  TamOutlook out;
  // The bear case cuts margins and shrinks the share to 98 percent. Its growth is 60 percent of
  // the sector rate, never below 4. The bull case raises margins and uses 1.4 times the growth.
  out.bear = project_s_curve("Conservative (Bear)", base_revenue, 0.9 * ebitda_margin, 0.85 * pat_margin, shares,
                             sector.tam_cr, 0.98 * share, std::fmax(0.6 * g, 4.0), 0.0);
  out.base =
      project_s_curve("Base (Expected)", base_revenue, ebitda_margin, pat_margin, shares, sector.tam_cr, share, g, 0.5);
  out.bull = project_s_curve("Best (Super-Cycle)", base_revenue, 1.15 * ebitda_margin, 1.2 * pat_margin, shares,
                             sector.tam_cr, share, 1.4 * g, 1.5);
  out.tam_cr = sector.tam_cr;
  out.market_share_pct = share;
  // The score uses the base projection's revenue CAGR, not the sector's raw growth rate.
  out.tam_score = tam_score(out.base.revenue_cagr_pct, share);
  return out;
}

}  // namespace talvorine
