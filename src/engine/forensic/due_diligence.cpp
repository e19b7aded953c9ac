/*
 * Turns a due-diligence dossier into a health score and a verdict. score_scuttlebutt copies the
 * dossier's five sections into the report and runs one review function per section. It adds their
 * points in float in the fixed order governance, moat, network, franchise, customers, and appends
 * each area's takeaways and red flags in the same order. The sum is clamped and rounded for
 * display, while ground_truth_verdict judges the clamped but unrounded sum together with the total
 * red-flag count. The sample dossier's areas score 3.0, 3.5, 2.5, 2.8 and 2.8; these sum to 14.6,
 * which clamps to 10.0 with no red flags.
 */
#include "engine/forensic/due_diligence.h"

#include <cmath>
#include <iterator>

#include "platform/format.h"

namespace talvorine {

std::string_view variant_name(GroundTruthVerdict verdict) {
  switch (verdict) {
    case GroundTruthVerdict::ExceptionalInstitutionalMoat:
      return "ExceptionalInstitutionalMoat";
    case GroundTruthVerdict::StableOperationWithFriction:
      return "StableOperationWithFriction";
    case GroundTruthVerdict::CriticalGroundDeterioration:
      return "CriticalGroundDeterioration";
  }
  return "Unknown";
}

ScuttlebuttDossier scuttlebutt_sample_dossier() {
  ScuttlebuttDossier d;
  d.company_name = "Dixon Technologies (India) Ltd";
  d.sector = "Electronics Manufacturing Services (EMS)";
  d.management = {"Ravel T. Omand", "BITS Pilani, 30+ yr EMS veteran", 34.2, 0.0, 8.5, 1.8, 55.0, 28.0f, false, false};
  d.moat = {{{"Global EMS Peer A", 18.0, 1.05f}}, 120000.0, 42.0, 68.0, 1, 8.5f, true};
  d.network = {23, 23, 0, 70.0f, 30.0f, 23, 88.5f, 12};
  d.franchise = {"Primary OEM Manufacturing Contract",
                 0.0,
                 25.0,
                 150.0,
                 50.0,
                 225.0,
                 85.0,
                 55.0,
                 12.5,
                 25000,
                 12.5f,
                 0.0f,
                 18,
                 32.5f};
  d.customers = {
      {"Unbeatable manufacturing turnaround and precision quality", "Zero defect rate across smartphone batches"},
      {"Strict component lead times during semiconductor shortages"},
      45000,
      4.6f,
      68,
      89.0f,
      3.5f,
      9.1f,
      8.7f,
      4.1f};
  return d;
}

AreaFinding review_governance(const ManagementGovernance& mg) {
  AreaFinding a;
  // The base of 2.0 is replaced by the pledge tier: 0.5 above 20% and 2.5 at exactly zero, while
  // pledges above 0 up to 20% keep 2.0. The auditor and board steps then adjust whichever tier was
  // set, so the area ranges from -0.5 to 3.0.
  a.points = 2.0f;
  if (mg.promoter_pledge_pct > 20.0) {
    a.red_flags.push_back(
        fmt("Promoter pledging is dangerously high at {:.1}% (High insolvency risk)", mg.promoter_pledge_pct));
    a.points = 0.5f;
  } else if (mg.promoter_pledge_pct == 0.0) {
    a.takeaways.push_back("Pristine zero promoter pledging; aligned shareholder interests");
    a.points = 2.5f;
  }
  if (mg.auditor_qualified) {
    a.red_flags.push_back("Auditor qualified report on significant related-party transactions with promoter entities");
    a.points = a.points - 1.0f;
  }
  if (mg.board_independence_pct >= 50.0) {
    a.points = a.points + 0.5f;
  } else {
    a.red_flags.push_back("Board of Directors lacks adequate independent oversight (< 50% independent)");
  }
  return a;
}

AreaFinding review_moat(const MarketMoat& mm) {
  AreaFinding a;
  a.points = 2.0f;
  // Market share sets the tier (3.0 at 30% or more, 1.2 below 8%, otherwise 2.0), and pricing
  // power of 8.0 or more adds 0.5 on top, so a 42% share with 8.5 pricing power gives 3.5.
  if (mm.market_share_pct >= 30.0) {
    a.takeaways.push_back(
        fmt("Dominant industry market leader with {:.1}% market share (Rank #1)", mm.market_share_pct));
    a.points = 3.0f;
  } else if (mm.market_share_pct < 8.0) {
    a.red_flags.push_back(
        fmt("Fringe industry player with low pricing power ({:.1}% market share)", mm.market_share_pct));
    a.points = 1.2f;
  }
  if (mm.pricing_power >= 8.0f) {
    a.takeaways.push_back("Exceptional pricing power: able to pass raw material inflation directly to end consumers");
    a.points = a.points + 0.5f;
  }
  return a;
}

AreaFinding review_network(const PhysicalNetwork& pn) {
  AreaFinding a;
  a.points = 2.0f;
  // The outlet count must exceed 1000, not merely equal it, to lift the tier to 2.5. Utilization
  // above 80 adds 0.5, below 50 subtracts 0.7, and 50 through 80 leaves it unchanged, so the area
  // ranges from 1.3 to 3.0.
  if (pn.active_outlets > 1000) {
    a.takeaways.push_back(fmt("Formidable pan-India distribution moat across {} active outlets", pn.active_outlets));
    a.points = 2.5f;
  }
  if (pn.plant_utilization_pct > 80.0f) {
    a.takeaways.push_back(
        fmt("High manufacturing efficiency at {:.1}% capacity utilization", pn.plant_utilization_pct));
    a.points = a.points + 0.5f;
  } else if (pn.plant_utilization_pct < 50.0f) {
    a.red_flags.push_back(
        fmt("Sub-optimal plant utilization ({:.1}%): high fixed cost overhead drag", pn.plant_utilization_pct));
    a.points = a.points - 0.7f;
  }
  return a;
}

AreaFinding review_franchise(const FranchiseEconomics& fe) {
  AreaFinding a;
  a.points = 2.0f;
  // Both conditions are needed for 2.8. An ROI of 25% or more with a payback of 25 to 36 months
  // fails both tests and stays at 2.0, while a 37-month payback alone is enough to raise the red
  // flag.
  if (fe.franchise_roi_pct >= 25.0f && fe.payback_months < 25) {
    a.takeaways.push_back(fmt("Highly attractive franchise proposition: {:.1}% annual ROI with {}-month payback",
                              fe.franchise_roi_pct, fe.payback_months));
    a.points = 2.8f;
  } else if (fe.franchise_roi_pct < 12.0f || fe.payback_months >= 37) {
    a.red_flags.push_back(
        fmt("Weak dealership economics: {:.1}% ROI is inferior to cost of capital; risking dealer churn",
            fe.franchise_roi_pct));
    a.points = 1.0f;
  }
  return a;
}

AreaFinding review_customers(const CustomerSentiment& cs) {
  AreaFinding a;
  // Customer points are a fixed 2.8, and this area never raises a red flag, whatever the sentiment
  // figures are.
  a.takeaways.push_back(
      fmt("Stellar customer delight: NPS +{} with {:.1}% positive sentiment", cs.nps, cs.positive_sentiment_pct));
  a.points = 2.8f;
  return a;
}

GroundTruthVerdict ground_truth_verdict(float score, std::size_t red_flags) {
  // A NaN score fails both comparisons and falls through to CriticalGroundDeterioration.
  if (score >= 7.8f && red_flags == 0) return GroundTruthVerdict::ExceptionalInstitutionalMoat;
  if (score >= 5.0f && red_flags < 3) return GroundTruthVerdict::StableOperationWithFriction;
  return GroundTruthVerdict::CriticalGroundDeterioration;
}

ScuttlebuttReport score_scuttlebutt(std::string_view symbol, const ScuttlebuttDossier& dossier) {
  ScuttlebuttReport r;
  r.company_name = dossier.company_name;
  r.symbol = std::string(symbol);
  r.sector = dossier.sector;
  r.management = dossier.management;
  r.moat = dossier.moat;
  r.network = dossier.network;
  r.franchise = dossier.franchise;
  r.customers = dossier.customers;

  const AreaFinding areas[] = {review_governance(dossier.management), review_moat(dossier.moat),
                               review_network(dossier.network), review_franchise(dossier.franchise),
                               review_customers(dossier.customers)};
  // Points are summed in float, starting from the first area's points rather than from zero and
  // adding the rest in array order.
  float x = areas[0].points;
  for (std::size_t i = 1; i < std::size(areas); ++i) x = x + areas[i].points;
  for (const AreaFinding& a : areas) {
    r.takeaways.insert(r.takeaways.end(), a.takeaways.begin(), a.takeaways.end());
    r.red_flags.insert(r.red_flags.end(), a.red_flags.begin(), a.red_flags.end());
  }

  // fmax/fmin keep the clamp total even for a NaN sum.
  x = std::fmin(std::fmax(x, 1.0f), 10.0f);
  // Rounding is done in double and applies only to the stored score: 7.76 is stored as 7.8, but
  // the verdict below still sees 7.76, which misses the 7.8 threshold.
  r.health_score = static_cast<float>(std::round(static_cast<double>(x) * 10.0) / 10.0);
  r.verdict = ground_truth_verdict(x, r.red_flags.size());
  return r;
}

}  // namespace talvorine
