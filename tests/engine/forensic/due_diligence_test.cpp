/*
 * Checks how score_scuttlebutt turns a ScuttlebuttDossier into a ScuttlebuttReport. Each area adds
 * points, takeaways and red flags, and the summed points are clamped to 10.0. The verdict then
 * depends on both that score and the number of red flags raised. review_governance is also tested
 * alone, because its points feed the total. modest() gives a starting dossier whose total sits
 * below the clamp, so a table of single-field changes can show each threshold moving the score by
 * an exact amount, and can mark which side of each boundary is inclusive.
 */
#include "engine/forensic/due_diligence.h"

#include <gtest/gtest.h>

#include <functional>

namespace talvorine {
namespace {

// The sample dossier scores past the clamp and raises no flag, so it lands in the top verdict with
// all six takeaways listed in area order.
TEST(Scuttlebutt, BuiltInDossier) {
  // The symbol passed in is copied into the report as given, while the company name comes from the
  // dossier.
  ScuttlebuttReport r = score_scuttlebutt("ANY", scuttlebutt_sample_dossier());
  EXPECT_EQ(r.company_name, "Dixon Technologies (India) Ltd");
  EXPECT_EQ(r.symbol, "ANY");
  EXPECT_FLOAT_EQ(r.health_score, 10.0f);
  EXPECT_EQ(r.verdict, GroundTruthVerdict::ExceptionalInstitutionalMoat);
  EXPECT_TRUE(r.red_flags.empty());
  EXPECT_EQ(r.takeaways,
            (std::vector<std::string>{"Pristine zero promoter pledging; aligned shareholder interests",
                                      "Dominant industry market leader with 42.0% market share (Rank #1)",
                                      "Exceptional pricing power: able to pass raw material inflation directly to end "
                                      "consumers",
                                      "High manufacturing efficiency at 88.5% capacity utilization",
                                      "Highly attractive franchise proposition: 32.5% annual ROI with 18-month payback",
                                      "Stellar customer delight: NPS +68 with 89.0% positive sentiment"}));
}

// A dossier below the clamp so that every part shows in the score:
// g 0.5 + 0.5 (pledge 25, board 55), m 1.2 (share 5), o 2.0, f 2.0, c 2.8
// = 9.0, with two red flags (pledge, fringe share).
ScuttlebuttDossier modest() {
  // Starting from the sample means fields not changed here keep values that add no flags of their
  // own.
  ScuttlebuttDossier d = scuttlebutt_sample_dossier();
  d.management.promoter_pledge_pct = 25.0;
  d.moat.market_share_pct = 5.0;
  // Pricing power just under 8, 1000 outlets and 80% utilization each sit on the side that earns
  // no takeaway; the table's cases then cross each of those limits one at a time.
  d.moat.pricing_power = 7.9f;
  d.network.active_outlets = 1000;
  d.network.plant_utilization_pct = 80.0f;
  // An ROI of 12 with a 36-month payback is the franchise mid-band, worth 2.0; moving the payback
  // to 37 months turns it into a flag and drops the total to 8.0.
  d.franchise.franchise_roi_pct = 12.0f;
  d.franchise.payback_months = 36;
  return d;
}

TEST(Scuttlebutt, BoundariesOfEachArea) {
  struct Case {
    const char* name;
    // A lambda per case lets each row change whichever fields it needs, including the two
    // franchise fields at once.
    std::function<void(ScuttlebuttDossier&)> change;
    float score;
    std::size_t takeaways, red_flags;
  } cases[] = {
      {"baseline", [](ScuttlebuttDossier&) {}, 9.0f, 1, 2},
      {"pledge exactly 20: neither takeaway nor flag",
       [](ScuttlebuttDossier& d) { d.management.promoter_pledge_pct = 20.0; }, 10.0f, 1, 1},
      {"board exactly 50 earns its half point",
       [](ScuttlebuttDossier& d) { d.management.board_independence_pct = 50.0; }, 9.0f, 1, 2},
      {"board below 50", [](ScuttlebuttDossier& d) { d.management.board_independence_pct = 49.9; }, 8.5f, 1, 3},
      {"share exactly 8 is mid-band", [](ScuttlebuttDossier& d) { d.moat.market_share_pct = 8.0; }, 9.8f, 1, 1},
      {"share exactly 30 leads", [](ScuttlebuttDossier& d) { d.moat.market_share_pct = 30.0; }, 10.0f, 2, 1},
      {"pricing power exactly 8", [](ScuttlebuttDossier& d) { d.moat.pricing_power = 8.0f; }, 9.5f, 2, 2},
      {"1001 outlets", [](ScuttlebuttDossier& d) { d.network.active_outlets = 1001; }, 9.5f, 2, 2},
      {"utilization above 80", [](ScuttlebuttDossier& d) { d.network.plant_utilization_pct = 80.5f; }, 9.5f, 2, 2},
      {"utilization exactly 50", [](ScuttlebuttDossier& d) { d.network.plant_utilization_pct = 50.0f; }, 9.0f, 1, 2},
      {"utilization below 50", [](ScuttlebuttDossier& d) { d.network.plant_utilization_pct = 49.5f; }, 8.3f, 1, 3},
      {"ROI 25 with 24-month payback is attractive",
       [](ScuttlebuttDossier& d) {
         d.franchise.franchise_roi_pct = 25.0f;
         d.franchise.payback_months = 24;
       },
       9.8f, 2, 2},
      {"ROI 25 with 25-month payback is mid-band",
       [](ScuttlebuttDossier& d) {
         d.franchise.franchise_roi_pct = 25.0f;
         d.franchise.payback_months = 25;
       },
       9.0f, 1, 2},
      {"payback of 37 months is weak whatever the return",
       [](ScuttlebuttDossier& d) {
         d.franchise.franchise_roi_pct = 90.0f;
         d.franchise.payback_months = 37;
       },
       8.0f, 1, 3},
  };
  // A fresh modest() per case keeps one case's change from leaking into the next.
  for (const Case& c : cases) {
    ScuttlebuttDossier d = modest();
    c.change(d);
    ScuttlebuttReport r = score_scuttlebutt("X", d);
    // The case name is streamed into each failure message so rows can be told apart.
    EXPECT_FLOAT_EQ(r.health_score, c.score) << c.name;
    EXPECT_EQ(r.takeaways.size(), c.takeaways) << c.name;
    EXPECT_EQ(r.red_flags.size(), c.red_flags) << c.name;
  }
}

// Scores the governance area alone. A pledge of 5 with a board of 49.9 gives 2.0 points and only
// the board flag, while a pledge above 20 plus a qualified audit gives 0.0 points and two flags
// even with a 60% independent board.
TEST(Scuttlebutt, GovernancePointsOnTheirOwn) {
  struct Case {
    const char* name;
    double pledge;
    bool qualified;
    double board;
    float points;
    std::size_t takeaways, red_flags;
  } cases[] = {
      {"no pledge, board exactly half independent", 0.0, false, 50.0, 3.0f, 1, 0},
      {"pledge above 20 and a qualified audit", 20.5, true, 60.0, 0.0f, 0, 2},
      {"pledge in between, board short of half", 5.0, false, 49.9, 2.0f, 0, 1},
      {"no pledge but qualified with a weak board", 0.0, true, 10.0, 1.5f, 1, 2},
  };
  for (const Case& c : cases) {
    ManagementGovernance mg;
    mg.promoter_pledge_pct = c.pledge;
    mg.auditor_qualified = c.qualified;
    mg.board_independence_pct = c.board;
    const AreaFinding a = review_governance(mg);
    // Compared exactly, since each expected value is a multiple of one half, which a float
    // represents without rounding.
    EXPECT_EQ(a.points, c.points) << c.name;
    EXPECT_EQ(a.takeaways.size(), c.takeaways) << c.name;
    EXPECT_EQ(a.red_flags.size(), c.red_flags) << c.name;
  }
}

// Pushes every area to its worst band at once, so all six flags appear in area order and the
// governance part of the sum goes below zero.
TEST(Scuttlebutt, WorstDossierScoresTheFloorAndListsEveryFlag) {
  ScuttlebuttDossier d = scuttlebutt_sample_dossier();
  d.management.promoter_pledge_pct = 25.0;
  d.management.auditor_qualified = true;
  d.management.board_independence_pct = 40.0;
  d.moat.market_share_pct = 5.0;
  d.moat.pricing_power = 3.0f;
  d.network.plant_utilization_pct = 40.0f;
  d.franchise.franchise_roi_pct = 6.0f;
  ScuttlebuttReport r = score_scuttlebutt("X", d);
  EXPECT_FLOAT_EQ(r.health_score, 5.8f);  // -0.5 + 1.2 + 1.3 + 1.0 + 2.8
  EXPECT_EQ(r.verdict, GroundTruthVerdict::CriticalGroundDeterioration);
  EXPECT_EQ(r.red_flags, (std::vector<std::string>{
                             "Promoter pledging is dangerously high at 25.0% (High insolvency risk)",
                             "Auditor qualified report on significant related-party transactions with promoter "
                             "entities",
                             "Board of Directors lacks adequate independent oversight (< 50% independent)",
                             "Fringe industry player with low pricing power (5.0% market share)",
                             "Sub-optimal plant utilization (40.0%): high fixed cost overhead drag",
                             "Weak dealership economics: 6.0% ROI is inferior to cost of capital; risking "
                             "dealer churn"}));
  EXPECT_EQ(r.takeaways.size(), 1u);  // the customer takeaway is always there
}

TEST(Scuttlebutt, VerdictFollowsScoreAndFlagCount) {
  // One or two red flags cap a high score at StableOperationWithFriction.
  ScuttlebuttDossier one = scuttlebutt_sample_dossier();
  // Board independence of 10 raises a single flag, but the score stays clamped at 10.0, so the
  // flag alone moves the verdict down.
  one.management.board_independence_pct = 10.0;
  ScuttlebuttReport r1 = score_scuttlebutt("X", one);
  EXPECT_FLOAT_EQ(r1.health_score, 10.0f);
  EXPECT_EQ(r1.verdict, GroundTruthVerdict::StableOperationWithFriction);

  // Three flags are critical however high the score: 1.0 + 1.2 + 2.0 + 1.0 + 2.8 = 8.0.
  ScuttlebuttDossier three = modest();
  // An ROI of 1 adds the franchise flag to modest()'s two and cuts the franchise points from 2.0
  // to 1.0.
  three.franchise.franchise_roi_pct = 1.0f;
  ScuttlebuttReport r3 = score_scuttlebutt("X", three);
  EXPECT_FLOAT_EQ(r3.health_score, 8.0f);
  EXPECT_EQ(r3.verdict, GroundTruthVerdict::CriticalGroundDeterioration);

  // Without red flags the total is at least 11.3 (clamped to 10.0): exceptional.
  ScuttlebuttDossier clean = modest();
  // These two changes clear modest()'s only two flags, the pledge and the fringe market share.
  clean.management.promoter_pledge_pct = 0.0;
  clean.moat.market_share_pct = 10.0;
  EXPECT_EQ(score_scuttlebutt("X", clean).verdict, GroundTruthVerdict::ExceptionalInstitutionalMoat);
}

}  // namespace
}  // namespace talvorine
