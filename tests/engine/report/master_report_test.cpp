// The master report: composite score, verdict, catalysts and the flash alpha card.
#include "engine/report/master_report.h"

#include <gtest/gtest.h>

#include "engine/report/analysis_engine.h"
#include "engine/report/flash_alpha_card.h"
#include "platform/error.h"
#include "support/sample_commentary.h"

namespace talvorine {
namespace {

// One engine is built on first use and shared by every test here, so a subscription taken in one
// test sees only the cards published after it.
const AnalysisEngine& engine() {
  static const AnalysisEngine e;
  return e;
}

// The policy catalyst expected for the seeded symbol. Its place in the two report tests shows the
// order of catalysts: fundamental ones, then commentary, then policy, then a contract win.
const std::string kSpecsCatalyst =
    "Policy Catalyst: Scheme for Promotion of Manufacturing of Electronic Components and Semiconductors "
    "(SPECS 2.0): Cabinet clears ₹22,000 Crore fiscal incentive package offering 25% capital subsidy on "
    "plant & machinery for OSAT and PCB assembly.";

// The expected values fit weights of 0.35, 0.30, 0.20 and 0.15 on the fundamental, technical, TAM
// and macro parts, with the macro part at 5 + net/10 held to 1..10. For net 35 the macro part is
// 8.5, and 0.35*5.3 + 0.30*7 + 0.20*9 + 0.15*8.5 = 7.03, stored as the float 7.0300002. Net 55
// gives 10.5, held to 10.
TEST(MasterReport, CompositeScore) {
  struct Case {
    float f, t, s;
    double net;
    float composite;
  } cases[] = {
      {5.3F, 7.0F, 9.0F, 35.0, 7.0300002F}, {5.3F, 6.0F, 6.5F, 55.0, 6.4550004F}, {5.0F, 5.0F, 5.0F, 0.0, 5.0F},
      {10.0F, 10.0F, 10.0F, 100.0, 10.0F},  {1.0F, 1.0F, 1.0F, -100.0, 1.0F},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(composite_score(c.f, c.t, c.s, macro_component(c.net)), c.composite) << c.net;
  }
  EXPECT_EQ(macro_component(100.0), 10.0F);
  EXPECT_EQ(macro_component(-100.0), 1.0F);
  EXPECT_EQ(macro_component(35.0), 8.5F);
}

// StrongAccumulation needs a composite of at least 7.5 and no risk flags. Two or more risks give
// AvoidRisk even at 10.0, and so does any composite under 4.8. The rest are NeutralWatch. The
// neighbouring floats 7.4999995 and 4.7999997 show that the bounds are compared on exact float
// values.
TEST(MasterReport, VerdictThresholds) {
  struct Case {
    float composite;
    std::size_t risks;
    MasterVerdict verdict;
  } cases[] = {
      {7.5F, 0, MasterVerdict::StrongAccumulation}, {7.5F, 1, MasterVerdict::NeutralWatch},
      {7.4999995F, 0, MasterVerdict::NeutralWatch}, {10.0F, 2, MasterVerdict::AvoidRisk},
      {4.79F, 0, MasterVerdict::AvoidRisk},         {4.8F, 0, MasterVerdict::NeutralWatch},
      {4.8000002F, 1, MasterVerdict::NeutralWatch}, {4.7999997F, 0, MasterVerdict::AvoidRisk},
      {6.0F, 2, MasterVerdict::AvoidRisk},          {1.0F, 0, MasterVerdict::AvoidRisk},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(settle_verdict(c.composite, c.risks), c.verdict) << c.composite << " / " << c.risks;
  }
}

// ROCE of 20 or more and D/E of 0.2 or less are catalysts. D/E above 1.2 and CFO/PAT below 0.6 are
// risks, so 1.2 and 0.6 themselves raise nothing. ROCE is printed with one decimal, and the ratios
// with two decimals and an x.
TEST(MasterReport, FundamentalSignalThresholds) {
  struct Case {
    const char* name;
    double roce, debt_to_equity, cfo_to_pat;
    std::vector<std::string> catalysts, risks;
  } cases[] = {
      {"ROCE 20 and D/E 0.2 exactly",
       20.0,
       0.2,
       0.6,
       {"High-quality ROCE of 20.0%", "Virtually debt-free balance sheet"},
       {}},
      {"just short of every line", 19.99, 0.21, 0.6, {}, {}},
      {"D/E exactly 1.2 is no risk", 10.0, 1.2, 1.0, {}, {}},
      {"leveraged with weak cash conversion",
       10.0,
       1.25,
       0.59,
       {},
       {"Elevated Debt-to-Equity of 1.25x", "Weak cash conversion: CFO/PAT only 0.59x"}},
  };
  for (const Case& c : cases) {
    FundamentalRatios r;
    r.roce_pct = c.roce;
    r.debt_to_equity = c.debt_to_equity;
    r.cfo_to_pat = c.cfo_to_pat;
    const ReportSignals s = fundamental_signals(r);
    EXPECT_EQ(s.catalysts, c.catalysts) << c.name;
    EXPECT_EQ(s.risk_flags, c.risks) << c.name;
  }
}

// Only the first capex mention and the first pledge mention become signals. The blind spot
// catalyst needs the detected flag as well as an index, and 72.5 is printed without decimals as
// 72.
TEST(MasterReport, CommentaryCountsOnlyItsFirstMentionsAndBlindSpotNeedsDetection) {
  CommentaryInsights c;
  c.capex_mentions = {"capex of Rs 400 cr", "capex of Rs 90 cr"};
  c.pledge_mentions = {"pledged 12%", "pledged 3%"};
  const ReportSignals s = commentary_signals(c);
  EXPECT_EQ(s.catalysts, std::vector<std::string>{"Capex initiative disclosed: capex of Rs 400 cr"});
  EXPECT_EQ(s.risk_flags, std::vector<std::string>{"Promoter pledge risk detected: pledged 12%"});

  ScenarioValuation v;
  v.blind_spot_index = 72.5;
  EXPECT_TRUE(valuation_signals(v).catalysts.empty());
  v.blind_spot_detected = true;
  EXPECT_EQ(valuation_signals(v).catalysts,
            std::vector<std::string>{"Institutional Blind Spot Detected (Disparity Index: 72/100) — Low PE relative "
                                     "to high growth"});
}

// With no commentary text, the commentary and contract facts stay empty. A composite of 7.03 stays
// under 7.5, so the verdict is NeutralWatch even with no risks.
TEST(MasterReport, DixonWithoutCommentary) {
  auto hub_rx = engine().alert_hub().subscribe();
  const MasterReport r = engine().generate_master_report("DIXON", synthetic_daily_bars());
  EXPECT_EQ(r.symbol, "DIXON");
  EXPECT_EQ(r.fundamental_score, 5.3F);
  EXPECT_EQ(r.technical_score, 7.0F);
  EXPECT_EQ(r.tam_score, 9.0F);
  EXPECT_EQ(r.macro_policy->net_tailwind_score, 35.0);
  EXPECT_EQ(r.composite_score, 7.0300002F);
  EXPECT_EQ(r.verdict, MasterVerdict::NeutralWatch);
  EXPECT_EQ(r.catalysts, (std::vector<std::string>{"Virtually debt-free balance sheet", kSpecsCatalyst}));
  EXPECT_TRUE(r.risk_flags.empty());
  EXPECT_EQ(r.valuation->blind_spot_index, 45.0);
  EXPECT_FALSE(r.valuation->blind_spot_detected);
  EXPECT_FALSE(r.commentary.has_value());
  EXPECT_FALSE(r.contract_facts.has_value());
  EXPECT_TRUE(r.tam_outlook.has_value());
  EXPECT_EQ(r.disclaimer.size(), 337U);

  // An asymmetric beneficiary: one card, stamped like the report.
  auto got = hub_rx.try_recv();
  ASSERT_TRUE(got.value.has_value());
  const FlashAlphaCard& card = *got.value;
  // The card id is "ALPHA_", the symbol, "_" and the report's timestamp, so a card can be matched
  // to its report.
  EXPECT_EQ(card.alert_id, "ALPHA_DIXON_" + std::to_string(r.generated_at_ms));
  EXPECT_EQ(card.generated_at_ms, r.generated_at_ms);
  EXPECT_EQ(card.company_name, "Dixon Technologies India Ltd");
  EXPECT_EQ(card.sector, "Electronics EMS & PLI");
  EXPECT_EQ(card.lead_catalyst, "Virtually debt-free balance sheet");
  EXPECT_EQ(card.policy_note, r.macro_policy->policy_catalysts.front());
  EXPECT_EQ(card.moat_note, "Proprietary manufacturing specifications and scale");
  EXPECT_EQ(card.pledge_note, "Promoter pledge: 0.0%");
  EXPECT_EQ(card.execution_note, "Robust order book execution and delivery pipeline");
  EXPECT_EQ(card.disclaimer, r.disclaimer);
  EXPECT_EQ(card.price, 14850.0);
  EXPECT_EQ(card.base_target, r.valuation->base.target_price);
  EXPECT_EQ(card.supercycle_target, r.valuation->bull.target_price);
  EXPECT_EQ(card.supercycle_upside_pct, r.valuation->bull.upside_pct);
  // The conviction is the composite times ten: 7.0300002 becomes 70.3.
  EXPECT_EQ(card.conviction, 70.3);
  // Each report publishes exactly one card.
  EXPECT_FALSE(hub_rx.try_recv().value.has_value());
}

// The capex mention is placed between the fundamental catalyst and the policy catalyst. The
// contract win read from the commentary comes last, after the policy catalyst.
TEST(MasterReport, DixonWithSampleCommentary) {
  const MasterReport r = engine().generate_master_report("DIXON", synthetic_daily_bars(), testing::kSampleCommentary);
  ASSERT_TRUE(r.commentary.has_value());
  ASSERT_TRUE(r.contract_facts.has_value());
  EXPECT_EQ(r.catalysts, (std::vector<std::string>{"Virtually debt-free balance sheet",
                                                   "Capex initiative disclosed: capex of Rs 400 cr", kSpecsCatalyst,
                                                   "New contract win: ₹400.0 Cr"}));
  EXPECT_TRUE(r.risk_flags.empty());
}

// An empty candle list leaves the technicals empty and the technical score at the neutral 5.0. The
// risk flag quotes the pledge sentence from "pledged" on.
TEST(MasterReport, RisksFromCommentaryAndMissingInputs) {
  const MasterReport r =
      engine().generate_master_report("DIXON", {}, std::string_view("Promoter pledged shares rose to 10% of equity."));
  EXPECT_EQ(r.technical_score, 5.0F);
  EXPECT_FALSE(r.technicals.has_value());
  EXPECT_EQ(r.risk_flags,
            std::vector<std::string>{"Promoter pledge risk detected: pledged shares rose to 10% of equity."});
}

TEST(MasterReport, UnknownSymbolIsAnError) {
  // The lookup is exact: a lowercase symbol, a leading space and an empty symbol are all unknown,
  // and the message quotes the symbol as given.
  for (const char* symbol : {"dixon", " DIXON", ""}) {
    try {
      engine().generate_master_report(symbol, synthetic_daily_bars());
      ADD_FAILURE() << "no error for '" << symbol << "'";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), std::string("Stock ticker ") + symbol + " not found in in-memory database");
    }
  }
}

TEST(FlashAlphaCard, ConvictionAndNotes) {
  struct Case {
    float composite;
    double conviction;
  } cases[] = {{4.0F, 50.0}, {6.25F, 62.5}, {9.95F, 99.0}, {10.0F, 99.0}, {7.0300002F, 70.3}};
  for (const Case& c : cases) EXPECT_EQ(card_conviction(c.composite), c.conviction) << c.composite;

  const StockRecord record = *engine().stocks()->get("DIXON");
  const TamOutlook tam = build_tam_outlook(record);
  ScenarioValuation valuation;
  valuation.bull.target_price = 12345.6;
  valuation.bull.upside_pct = -7.5;
  MacroPolicyImpact macro;  // no policy catalyst
  CommentaryInsights pledged;
  pledged.pledge_mentions = {"pledged shares rose to 10% of equity"};
  // With no catalysts and no policy catalyst, the card falls back to fixed texts. The pledge note
  // reads 15.0% here, not the 0.0% of the report without commentary.
  const FlashAlphaCard card = build_flash_alpha_card("DIXON", record, {}, macro, tam, pledged, valuation, 6.25F, 42);
  EXPECT_EQ(card.alert_id, "ALPHA_DIXON_42");
  EXPECT_EQ(card.lead_catalyst, "Asymmetric Growth Opportunity");
  EXPECT_EQ(card.policy_note, "Neutral Policy Climate");
  EXPECT_EQ(card.pledge_note, "Promoter pledge: 15.0%");
  // The target note shows the bull target with one decimal and the upside with an explicit sign.
  EXPECT_EQ(card.target_note, "Forward Supercycle Target: ₹12345.6 (-7.5%)");

  // 8.25 is exact in binary and prints as +8.2 under a one-decimal format.
  valuation.bull.upside_pct = 8.25;
  EXPECT_EQ(build_flash_alpha_card("DIXON", record, {"x"}, macro, tam, {}, valuation, 6.25F, 42).target_note,
            "Forward Supercycle Target: ₹12345.6 (+8.2%)");
}

}  // namespace
}  // namespace talvorine
