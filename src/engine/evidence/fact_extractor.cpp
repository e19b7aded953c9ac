/*
 * Pulls contract facts out of commentary text in a fixed order: contract value, then timeline,
 * then the run rate derived from both, then capacity, project type, counterparty and the revenue
 * intensity that depends on the run rate. Value, capacity and counterparty come from the linear
 * scanners; timeline and project type use the four regexes compiled once in the constructor. Each
 * field is filled only by the first kind of match found.
 */
#include "engine/evidence/fact_extractor.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/evidence/grouped_number.h"
#include "engine/evidence/linear_scan.h"
#include "platform/rounding.h"
#include "platform/text.h"

namespace talvorine {

std::string_view variant_name(ProjectType type) {
  switch (type) {
    case ProjectType::Greenfield:
      return "Greenfield";
    case ProjectType::Brownfield:
      return "Brownfield";
    case ProjectType::Unspecified:
      return "Unspecified";
  }
  return "Unknown";
}

namespace {

std::optional<std::uint32_t> parse_u32(std::string_view digits) {
  std::uint32_t value = 0;
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  // Rejects an empty string, trailing non-digits and values above the 32-bit range, so
  // "5000000000" months leaves the timeline unset.
  if (ec != std::errc() || ptr != end || digits.empty()) return std::nullopt;
  return value;
}

// Whole months from a figure in years, rounded half away from zero and
// saturated into the 32-bit range.
std::uint32_t months_from_years(double years) {
  const double months = std::round(years * 12.0);
  // The negated test sends zero, negative and NaN month counts to 0; an infinite year figure
  // saturates to the maximum. For example, 1.5 years gives 18 months.
  if (!(months > 0.0)) return 0;
  if (months >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(months);
}

std::optional<std::string_view> group_of(const std::optional<Captures>& match, std::string_view text,
                                         std::size_t group) {
  if (!match) return std::nullopt;
  return match->group(text, group);
}

}  // namespace

FactExtractor::FactExtractor()
    : timeline_months_(Regex::builtin(kTimelineMonthsPattern)),
      timeline_years_(Regex::builtin(kTimelineYearsPattern)),
      greenfield_(Regex::builtin(kGreenfieldPattern)),
      brownfield_(Regex::builtin(kBrownfieldPattern)) {}

ContractFacts FactExtractor::extract(std::string_view text, double base_revenue_cr) const {
  ContractFacts facts;

  // Contract value: a rupee figure wherever it stands beats a dollar figure.
  if (auto inr = group_of(scan_inr_crore_value(text), text, 1)) {
    // A rupee figure whose digits do not parse leaves the value unset; the dollar scan is still
    // skipped.
    facts.contract_value_cr = parse_grouped_number(*inr);
  } else if (auto usd = group_of(scan_usd_million_value(text), text, 1)) {
    if (auto v = parse_grouped_number(*usd)) facts.contract_value_cr = usd_mn_to_inr_cr(*v);
  }

  // Timeline: a months figure, even one that does not parse, shuts out years.
  if (auto months = group_of(timeline_months_.find(text), text, 1)) {
    facts.timeline_months = parse_u32(*months);
  } else if (auto years = group_of(timeline_years_.find(text), text, 1)) {
    if (auto y = parse_grouped_number(*years)) facts.timeline_months = months_from_years(*y);
  }

  if (facts.contract_value_cr) {
    const double v = *facts.contract_value_cr;
    // Without a timeline the whole contract value is the annual run rate. A zero-month timeline
    // leaves the run rate unset. For example, 120 crore over 18 months gives 120 / 1.5 = 80.00.
    if (!facts.timeline_months) {
      facts.annual_run_rate_cr = v;
    } else if (*facts.timeline_months > 0) {
      facts.annual_run_rate_cr = round2(v / (static_cast<double>(*facts.timeline_months) / 12.0));
    }
  }

  if (auto c = scan_capacity(text)) {
    // Group 1 is the figure and group 2 the unit, which is upper-cased: "500 mw" becomes "500 MW".
    facts.capacity = std::string(*c->group(text, 1)) + " " + to_upper(*c->group(text, 2));
  }

  // Greenfield is tested first, so text naming both project types counts as Greenfield.
  if (greenfield_.is_match(text)) {
    facts.project_type = ProjectType::Greenfield;
  } else if (brownfield_.is_match(text)) {
    facts.project_type = ProjectType::Brownfield;
  }

  if (auto party = group_of(scan_counterparty(text), text, 1)) facts.counterparty = std::string(trim(*party));

  if (facts.annual_run_rate_cr && base_revenue_cr > 0.0) {
    // For example, a run rate of 80 against revenue of 400 gives 80 / 400 × 80 = 16.0, capped at
    // 100. A revenue of zero or less keeps the default of 10.0.
    facts.revenue_intensity = round1(std::fmin(*facts.annual_run_rate_cr / base_revenue_cr * 80.0, 100.0));
  }
  return facts;
}

}  // namespace talvorine
