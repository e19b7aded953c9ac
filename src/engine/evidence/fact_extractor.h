// Contract facts pulled out of management commentary: contract value in
// rupee crore, execution timeline, capacity added, counterparty and project
// type, with the annual run rate and a revenue-intensity score.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/regex.h"

namespace talvorine {

enum class ProjectType : std::int8_t { Greenfield = 0, Brownfield = 1, Unspecified = -1 };
std::string_view variant_name(ProjectType type);

struct ContractFacts {
  std::optional<double> contract_value_cr;
  std::optional<double> annual_run_rate_cr;  // two decimals when derived from a timeline
  std::optional<std::string> capacity;       // figure and unit, e.g. "500 MW"
  std::optional<std::string> counterparty;
  std::optional<std::uint32_t> timeline_months;
  double revenue_intensity = 10.0;  // 0-100, one decimal; 10.0 when not computable
  ProjectType project_type = ProjectType::Unspecified;

  bool operator==(const ContractFacts&) const = default;
};

// US-dollar millions to rupee crore: (v x 84) / 10.
inline double usd_mn_to_inr_cr(double usd_mn) { return usd_mn * 84.0 / 10.0; }

inline constexpr std::string_view kInrCroreValuePattern =
    "(?i)(?:valued\\s+at|worth|order\\s+of|contract\\s+of|sum\\s+of|amounting\\s+to|aggregate\\s+value\\s+of)?"
    "\\s*(?:rs\\.?|inr|₹)?\\s*(\\d+(?:,\\d+)*(?:\\.\\d+)?)\\s*(?:cr|crore|crores)";
inline constexpr std::string_view kUsdMillionValuePattern =
    "(?i)(?:valued\\s+at|worth|order\\s+of|contract\\s+of)?\\s*(?:usd|\\$)\\s*(\\d+(?:,\\d+)*(?:\\.\\d+)?)"
    "\\s*(?:mn|million)";
inline constexpr std::string_view kTimelineMonthsPattern =
    "(?i)(?:timeline|period|tenure|duration|schedule|completion|completed|within|executable|in|over)"
    "(?:\\s+(?:of|in|within|is|about|around|approximately))?\\s*(\\d+)\\s*months?";
inline constexpr std::string_view kTimelineYearsPattern =
    "(?i)(?:timeline|period|tenure|duration|schedule|completion|completed|within|executable|in|over)"
    "(?:\\s+(?:of|in|within|is|about|around|approximately))?\\s*(\\d+(?:\\.\\d+)?)\\s*years?";
inline constexpr std::string_view kCapacityPattern =
    "(?i)(\\d+(?:,\\d+)*(?:\\.\\d+)?)\\s*(mw|gw|mtpa|tpa|klpd|lakh\\s+units|units/annum)";
inline constexpr std::string_view kCounterpartyPattern =
    "(?i)(?:from|by|with|awarded\\s+by)\\s+(?:m/s\\.?\\s+)?([A-Z][A-Za-z0-9\\s&.,]{2,40}?)"
    "(?:\\s+(?:ltd|limited|corp|corporation|inc|government|ministry|authority))";
inline constexpr std::string_view kGreenfieldPattern =
    "(?i)greenfield|new\\s+plant|new\\s+facility|new\\s+manufacturing\\s+unit";
inline constexpr std::string_view kBrownfieldPattern =
    "(?i)brownfield|expansion\\s+at\\s+existing|debottlenecking|upgradation";

// The contract-fact patterns. The value, capacity and counterparty patterns
// are matched by linear scanners with their exact results
// (engine/linear_scan.h); the timeline and project-type patterns run
// compiled. Immutable once built.
class FactExtractor {
 public:
  // Compiles the patterns; one that does not compile is a fatal invariant violation.
  FactExtractor();

  // Never fails. `base_revenue_cr` is the company's latest revenue, the
  // denominator of the revenue intensity.
  ContractFacts extract(std::string_view text, double base_revenue_cr) const;

 private:
  Regex timeline_months_;
  Regex timeline_years_;
  Regex greenfield_;
  Regex brownfield_;
};

}  // namespace talvorine
