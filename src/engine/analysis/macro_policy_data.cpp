/*
 * Names the macro and policy enums for display and builds the seed indicators and policy items.
 * seed_macro_indicators turns a constant row table into a map keyed by kind and stamps every entry
 * with the given time. seed_policy_items builds its three items afresh on each call.
 */
#include "engine/analysis/macro_policy_data.h"

namespace talvorine {

std::string_view variant_name(MacroKind kind) {
  // Every enumerator returns its own spelling. "Unnamed" is reached only for a value with no
  // enumerator, such as a code cast from the seed table.
  switch (kind) {
    case MacroKind::CrudeOil:
      return "CrudeOil";
    case MacroKind::UsdInr:
      return "UsdInr";
    case MacroKind::GSec10Y:
      return "GSec10Y";
  }
  return "Unnamed";
}

std::string_view variant_name(MacroTrend trend) {
  switch (trend) {
    case MacroTrend::Rising:
      return "Rising";
    case MacroTrend::Falling:
      return "Falling";
    case MacroTrend::Flat:
      return "Flat";
  }
  return "Unnamed";
}

std::string_view variant_name(PolicyImpact impact) {
  switch (impact) {
    case PolicyImpact::StrongTailwind:
      return "StrongTailwind";
    case PolicyImpact::Tailwind:
      return "Tailwind";
    case PolicyImpact::Neutral:
      return "Neutral";
    case PolicyImpact::Headwind:
      return "Headwind";
  }
  return "Unnamed";
}

MacroIndicators seed_macro_indicators(std::int64_t as_of) {
  struct Row {
    // The code is a raw byte rather than a MacroKind, so rows can carry codes that have no
    // enumerator.
    std::uint8_t code;
    double value;
    double change;
    MacroTrend trend;
  };
  static constexpr Row kRows[] = {
      {0, 74.5, -1.2, MacroTrend::Falling}, {1, 84.05, 0.05, MacroTrend::Flat}, {2, 6.82, -0.02, MacroTrend::Falling},
      {4, 9450.0, 0.8, MacroTrend::Rising}, {7, 6.5, 0.0, MacroTrend::Flat},
  };
  MacroIndicators out;
  for (const Row& row : kRows) {
    // Casting a code that has no enumerator is valid because MacroKind has a fixed underlying
    // type. Such keys sort after the named kinds in the map.
    const auto kind = static_cast<MacroKind>(row.code);
    // emplace keeps the first row for each code, so a repeated code would be dropped without
    // notice. The kind is stored both as the map key and inside the value.
    out.emplace(kind, MacroIndicator{row.value, row.change, as_of, kind, row.trend});
  }
  return out;
}

std::vector<PolicyItem> seed_policy_items() {
  // All three item URLs start with this shared prefix.
  static constexpr std::string_view kHost = "https://pib.gov.in";
  std::vector<PolicyItem> items;
  // The reserved size matches the three push_backs below.
  items.reserve(3);
  // Fields are in declaration order: id, title, summary, sector keywords, date, url, impact, then
  // the two aux codes.
  items.push_back(PolicyItem{
      "PIB_MEITY_PLI_2024_09",
      "Scheme for Promotion of Manufacturing of Electronic Components and Semiconductors (SPECS 2.0)",
      "Cabinet clears ₹22,000 Crore fiscal incentive package offering 25% capital subsidy on plant "
      "& machinery for OSAT and PCB assembly.",
      {"EMS", "Semiconductors", "Electronics"},
      "2024-10-01",
      std::string(kHost) + "/PressReleasePage.aspx?PRID=2056123",
      PolicyImpact::StrongTailwind,
      1,
      2,
  });
  items.push_back(PolicyItem{
      "PIB_MNRE_PM_SURYA_2024",
      "PM Surya Ghar Muft Bijli Yojana - Accelerated Rooftop Solar Deployment",
      "Direct Central Financial Assistance up to ₹78,000 for residential solar installations with "
      "mandatory Domestic Content Requirement (DCR) cells and modules.",
      {"Solar", "Renewables", "Power"},
      "2024-02-15",
      std::string(kHost) + "/PressReleasePage.aspx?PRID=2005432",
      PolicyImpact::StrongTailwind,
      5,
      4,
  });
  items.push_back(PolicyItem{
      "GST_COUNCIL_54TH_MEET",
      "GST Council rationalizes rates on cancer drugs and heavy commercial vehicle parts",
      "GST on 3 critical life-saving oncology medications reduced from 12% to 0%; selected "
      "commercial transport parts slashed from 28% to 18%.",
      {"Pharma", "Auto"},
      "2024-10-10",
      std::string(kHost) + "/PressReleasePage.aspx?PRID=2053198",
      PolicyImpact::Tailwind,
      0,
      6,
  });
  return items;
}

}  // namespace talvorine
