// Macro indicators and government policy items the engine is seeded with,
// and their types. Both stay unchanged after the engine is built.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace talvorine {

// One-byte indicator code. Codes without a name (4 and 7 are seeded) are
// carried but never read.
enum class MacroKind : std::uint8_t {
  CrudeOil = 0,  // US dollars per barrel
  UsdInr = 1,    // rupees per US dollar
  GSec10Y = 2,   // 10-year government bond yield, percent
};
std::string_view variant_name(MacroKind kind);

enum class MacroTrend : std::uint8_t { Rising = 0, Falling = 1, Flat = 2 };
std::string_view variant_name(MacroTrend trend);

struct MacroIndicator {
  double value = 0.0;
  double change = 0.0;
  std::int64_t as_of = 0;  // Unix seconds
  MacroKind kind = MacroKind::CrudeOil;
  MacroTrend trend = MacroTrend::Flat;

  bool operator==(const MacroIndicator&) const = default;
};

using MacroIndicators = std::map<MacroKind, MacroIndicator>;

enum class PolicyImpact : std::uint8_t { StrongTailwind = 0, Tailwind = 1, Neutral = 2, Headwind = 3 };
std::string_view variant_name(PolicyImpact impact);

struct PolicyItem {
  std::string id;
  std::string title;
  std::string summary;
  std::vector<std::string> affected_sectors;  // sector keywords
  std::string date;                           // "YYYY-MM-DD"
  std::string url;
  PolicyImpact impact = PolicyImpact::Neutral;
  std::uint8_t aux_code_1 = 0;  // carried, never read
  std::uint8_t aux_code_2 = 0;

  bool operator==(const PolicyItem&) const = default;
};

// The five seeded indicators, all stamped with `as_of` (Unix seconds).
MacroIndicators seed_macro_indicators(std::int64_t as_of);
// The three seeded policy items, in seed order.
std::vector<PolicyItem> seed_policy_items();

}  // namespace talvorine
