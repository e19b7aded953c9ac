// Macro and government-policy impact on one company: policy catalysts,
// macro tailwinds and headwinds, a net tailwind score from -100 to 100 and
// the asymmetric-beneficiary flag.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/macro_policy_data.h"

namespace talvorine {

struct MacroPolicyImpact {
  std::string symbol;
  std::string sector;                         // letter case as stored
  std::vector<std::string> policy_catalysts;  // "title: summary", policy order
  std::vector<std::string> macro_tailwinds;   // rule order
  std::vector<std::string> headwinds;         // policy headwinds, then crude
  double net_tailwind_score = 0.0;            // clamped to [-100, 100]
  bool asymmetric_beneficiary = false;        // score >= 35 with a policy catalyst

  bool operator==(const MacroPolicyImpact&) const = default;
};

inline constexpr double kAsymmetricBeneficiaryScore = 35.0;

// Matches the sector against every policy item and applies the crude-oil,
// rupee and bond-yield rules to the indicators present.
MacroPolicyImpact assess_macro_policy(std::string_view symbol, std::string_view sector,
                                      const std::vector<PolicyItem>& policy_items,
                                      const MacroIndicators& macro_indicators);

}  // namespace talvorine
