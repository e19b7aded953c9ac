/*
 * Checks how assess_macro_policy turns a sector label into policy catalysts, macro tailwinds,
 * headwinds, a net score and a beneficiary flag. The first test goes through the AnalysisEngine
 * member, which uses the engine's seeded policy items and indicators. The other tests call the
 * free function with items from item() and indicators from macro(), so each rule can be tested
 * alone. The expected points are 35 per strong tailwind, 20 per tailwind and -25 per headwind. The
 * macro rules give 25, 20 and 15 as tailwinds and -20 or -15 as headwinds. The sum is clamped to
 * the range -100 to 100.
 */
#include "engine/analysis/macro_policy.h"

#include <gtest/gtest.h>

#include "engine/report/analysis_engine.h"

namespace talvorine {
namespace {

using Texts = std::vector<std::string>;

// A matched catalyst reads as the item's title, a colon and a space, then its summary. The text
// after the colon must match, character for character, the first policy item summary that the
// seed-data test checks.
const std::string kDixonCatalyst =
    "Scheme for Promotion of Manufacturing of Electronic Components and Semiconductors (SPECS 2.0): "
    "Cabinet clears ₹22,000 Crore fiscal incentive package offering 25% capital subsidy on plant & "
    "machinery for OSAT and PCB assembly.";
const std::string kGstCatalyst =
    "GST Council rationalizes rates on cancer drugs and heavy commercial vehicle parts: GST on 3 "
    "critical life-saving oncology medications reduced from 12% to 0%; selected commercial transport "
    "parts slashed from 28% to 18%.";
// Macro texts print the indicator value with two decimals. These strings therefore depend on the
// seeded crude, USD/INR and G-Sec values 74.50, 84.05 and 6.82.
const std::string kCrudeSoft = "Crude softening at $74.50/bbl expands gross margins (Derivatives are major COGS)";
const std::string kRupee = "USD/INR at 84.05 generates rupee realization tailwinds for export billings";
const std::string kGsec = "Sub-7.0% 10Y G-Sec (6.82%) lowers long-term infrastructure project financing costs";

TEST(MacroPolicy, SeededEngine) {
  const AnalysisEngine engine;
  struct Case {
    const char* sector;
    Texts catalysts;
    Texts tailwinds;
    double score;
    bool beneficiary;
  };
  // Automotive Software scores 20 for the seeded Auto tailwind, plus 25 for softening crude and 20
  // for the rupee rule, which makes 65. Infrastructure & Defense gets only the 15 G-Sec points,
  // since 6.82 is at or under 7.0. Every case marked as a beneficiary also has a policy catalyst
  // and at least 35 points.
  const Case cases[] = {
      {"Electronics EMS & PLI", {kDixonCatalyst}, {}, 35.0, true},
      {"Automotive Software", {kGstCatalyst}, {kCrudeSoft, kRupee}, 65.0, true},
      {"Infrastructure & Defense", {}, {kGsec}, 15.0, false},
      {"Information Technology", {}, {}, 0.0, false},
      {"Renewable Energy & Wind", {}, {}, 0.0, false},
      // "it" and "capital goods" both occur in the label.
      {"Capital Goods", {}, {kRupee, kGsec}, 35.0, false},  // macro points alone never qualify
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sector);
    // Only the symbol and sector are passed, because the engine supplies its own items and
    // indicators. Both values must come back unchanged in the result.
    const MacroPolicyImpact m = engine.assess_macro_policy("SYM", c.sector);
    EXPECT_EQ(m.symbol, "SYM");
    EXPECT_EQ(m.sector, c.sector);
    EXPECT_EQ(m.policy_catalysts, c.catalysts);
    EXPECT_EQ(m.macro_tailwinds, c.tailwinds);
    EXPECT_TRUE(m.headwinds.empty());
    EXPECT_EQ(m.net_tailwind_score, c.score);
    EXPECT_EQ(m.asymmetric_beneficiary, c.beneficiary);
  }
}

// The summary is always "S", so a matched tailwind reads "T: S" unless a title is passed.
PolicyItem item(PolicyImpact impact, std::vector<std::string> sectors, std::string title = "T") {
  PolicyItem p;
  p.title = std::move(title);
  p.summary = "S";
  p.affected_sectors = std::move(sectors);
  p.impact = impact;
  return p;
}

// Builds exactly the three named indicators, with zero change and timestamp, and only crude's
// trend can vary. The defaults of 80 USD/INR and 8% G-Sec are below the 83.5 rupee cutoff and
// above the 7.0 rate cutoff, so neither rule fires unless a caller overrides them.
MacroIndicators macro(double crude, MacroTrend crude_trend, double usd_inr = 80.0, double gsec = 8.0) {
  return {{MacroKind::CrudeOil, {crude, 0.0, 0, MacroKind::CrudeOil, crude_trend}},
          {MacroKind::UsdInr, {usd_inr, 0.0, 0, MacroKind::UsdInr, MacroTrend::Flat}},
          {MacroKind::GSec10Y, {gsec, 0.0, 0, MacroKind::GSec10Y, MacroTrend::Flat}}};
}

TEST(MacroPolicy, PolicyMatching) {
  struct Case {
    const char* name;
    std::vector<PolicyItem> items;
    const char* sector;
    Texts catalysts;
    Texts headwinds;
    double score;
    bool beneficiary;
  };
  using enum PolicyImpact;
  // Matching is a case-folded substring test in both directions between the sector and each
  // keyword, and an item counts at most once. An empty keyword matches any sector, while an item
  // with no keywords matches nothing, not even an empty sector. The two-tailwind case nets 20 + 20
  // - 25 = 15.
  const Case cases[] = {
      {"keyword contains the one-word sector",
       {item(StrongTailwind, {"Power Utilities"})},
       "Power",
       {"T: S"},
       {},
       35.0,
       true},
      {"sector contains the keyword, case folded",
       {item(Tailwind, {"POWER"})},
       "Thermal power",
       {"T: S"},
       {},
       20.0,
       false},
      {"an item counts once however many keywords match",
       {item(StrongTailwind, {"a", "b", "ab"})},
       "ab",
       {"T: S"},
       {},
       35.0,
       true},
      {"empty sector matches an item with keywords",
       {item(Tailwind, {"x"}), item(Tailwind, {})},
       "",
       {"T: S"},
       {},
       20.0,
       false},
      {"empty keyword matches every sector", {item(Tailwind, {""})}, "Anything", {"T: S"}, {}, 20.0, false},
      {"neutral adds nothing", {item(Neutral, {"Steel"})}, "Steel", {}, {}, 0.0, false},
      {"headwind lists the title only",
       {item(Headwind, {"Steel"}, "Duty")},
       "Steel",
       {},
       {"Policy Headwind: Duty"},
       -25.0,
       false},
      {"two tailwinds and a headwind stay under the threshold",
       {item(Tailwind, {"x"}), item(Headwind, {"x"}, "H"), item(Tailwind, {"x"})},
       "x",
       {"T: S", "T: S"},
       {"Policy Headwind: H"},
       15.0,
       false},
      {"four headwinds and high crude clamp at -100",
       {item(Headwind, {"auto"}, "1"), item(Headwind, {"auto"}, "2"), item(Headwind, {"auto"}, "3"),
        item(Headwind, {"auto"}, "4")},
       "auto",
       {},
       {"Policy Headwind: 1", "Policy Headwind: 2", "Policy Headwind: 3", "Policy Headwind: 4",
        "High crude at $90.00/bbl compresses operating margins"},
       -100.0,
       false},
  };
  // Every case runs with crude at 90 and rising. That adds the -20 high-crude headwind only to
  // labels the consumer rule matches, here "auto". Four headwinds (-100) plus that -20 give -120,
  // which clamps to -100.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MacroPolicyImpact m = assess_macro_policy("S", c.sector, c.items, macro(90.0, MacroTrend::Rising));
    EXPECT_EQ(m.policy_catalysts, c.catalysts);
    EXPECT_EQ(m.headwinds, c.headwinds);
    EXPECT_EQ(m.net_tailwind_score, c.score);
    EXPECT_EQ(m.asymmetric_beneficiary, c.beneficiary);
  }
}

// Four strong tailwinds give 140. Crude at 70 is below 80, so it counts as softening for +25 even
// with a Flat trend.
TEST(MacroPolicy, ScoreClampsAtOneHundred) {
  const std::vector<PolicyItem> items(4, item(PolicyImpact::StrongTailwind, {"auto"}));
  const MacroPolicyImpact m = assess_macro_policy("S", "Auto", items, macro(70.0, MacroTrend::Flat));
  EXPECT_EQ(m.policy_catalysts.size(), 4U);
  EXPECT_EQ(m.macro_tailwinds.size(), 1U);
  EXPECT_EQ(m.net_tailwind_score, 100.0);  // 165 before clamping
  EXPECT_TRUE(m.asymmetric_beneficiary);
}

// The cases fix the cutoffs of each rule. For consumer labels, crude at or above 80 that is not
// falling gives -20, while falling crude or crude below 80 gives +25. For upstream labels, 80 or
// more gave +25 with a falling trend and 79 gave -15 with a rising one. USD/INR at 83.5 or more
// gives +20, and G-Sec at 7.0 or less gives +15. A plain refining label triggers no crude rule.
TEST(MacroPolicy, MacroRules) {
  struct Case {
    const char* sector;
    MacroIndicators indicators;
    Texts tailwinds;
    Texts headwinds;
    double score;
  };
  using enum MacroTrend;
  const Case cases[] = {
      {"Paints", macro(80.0, Rising), {}, {"High crude at $80.00/bbl compresses operating margins"}, -20.0},
      {"Paints",
       macro(80.0, Falling),
       {"Crude softening at $80.00/bbl expands gross margins (Derivatives are major COGS)"},
       {},
       25.0},
      {"Tyres",
       macro(95.0, Falling),
       {"Crude softening at $95.00/bbl expands gross margins (Derivatives are major COGS)"},
       {},
       25.0},
      {"Tyres",
       macro(79.9, Rising),
       {"Crude softening at $79.90/bbl expands gross margins (Derivatives are major COGS)"},
       {},
       25.0},
      {"Oil Exploration", macro(80.0, Falling), {"High crude realizes higher upstream EBITDA/boe"}, {}, 25.0},
      {"Upstream Oil & Gas", macro(79.0, Rising), {}, {"Sub-$80 crude dampens upstream realizations"}, -15.0},
      {"Oil Refining", macro(60.0, Rising), {}, {}, 0.0},
      // Both "auto" and "oil": only the consumer rule runs.
      {"Auto Oil Exploration",
       macro(90.0, Rising),
       {},
       {"High crude at $90.00/bbl compresses operating margins"},
       -20.0},
      {"Pharma",
       macro(60.0, Rising, 83.5),
       {"USD/INR at 83.50 generates rupee realization tailwinds for export billings"},
       {},
       20.0},
      {"Pharma", macro(60.0, Rising, 83.49), {}, {}, 0.0},
      {"Real Estate",
       macro(60.0, Rising, 80.0, 7.0),
       {"Sub-7.0% 10Y G-Sec (7.00%) lowers long-term infrastructure project financing costs"},
       {},
       15.0},
      {"Real Estate", macro(60.0, Rising, 80.0, 7.01), {}, {}, 0.0},
      // Rules need their own indicator: none here, or only unnamed kinds.
      {"Auto Software Infra", {}, {}, {}, 0.0},
      {"Auto Software Infra",
       {{static_cast<MacroKind>(4), {100.0, 0.0, 0, static_cast<MacroKind>(4), Rising}},
        {static_cast<MacroKind>(7), {6.5, 0.0, 0, static_cast<MacroKind>(7), Flat}}},
       {},
       {},
       0.0},
      {"Auto Software Infra",
       {{MacroKind::UsdInr, {84.0, 0.0, 0, MacroKind::UsdInr, Flat}}},
       {"USD/INR at 84.00 generates rupee realization tailwinds for export billings"},
       {},
       20.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sector);
    // With no policy items the score is made of macro points only, which is why every case expects
    // a false beneficiary flag.
    const MacroPolicyImpact m = assess_macro_policy("S", c.sector, {}, c.indicators);
    EXPECT_EQ(m.macro_tailwinds, c.tailwinds);
    EXPECT_EQ(m.headwinds, c.headwinds);
    EXPECT_EQ(m.net_tailwind_score, c.score);
    EXPECT_FALSE(m.asymmetric_beneficiary);  // macro points alone never qualify
  }
}

}  // namespace
}  // namespace talvorine
