#include "engine/forensic/due_diligence.h"

#include <cmath>

#include "platform/format.h"

namespace talvorine {

std::string_view variant_name(GroundTruthVerdict verdict) {
  switch (verdict) {
    case GroundTruthVerdict::ExceptionalInstitutionalMoat: return "ExceptionalInstitutionalMoat";
    case GroundTruthVerdict::StableOperationWithFriction: return "StableOperationWithFriction";
    case GroundTruthVerdict::CriticalGroundDeterioration: return "CriticalGroundDeterioration";
  }
  return "Unknown";
}

ScuttlebuttDossier scuttlebutt_sample_dossier() {
  ScuttlebuttDossier d;
  d.company_name = "Dixon Technologies (India) Ltd";
  d.sector = "Electronics Manufacturing Services (EMS)";
  d.management = {"Ravel T. Omand", "BITS Pilani, 30+ yr EMS veteran", 34.2, 0.0, 8.5, 1.8, 55.0,
                  28.0f, false, false};
  d.moat = {{{"Global EMS Peer A", 18.0, 1.05f}}, 120000.0, 42.0, 68.0, 1, 8.5f, true};
  d.network = {23, 23, 0, 70.0f, 30.0f, 23, 88.5f, 12};
  d.franchise = {"Primary OEM Manufacturing Contract",
                 0.0, 25.0, 150.0, 50.0, 225.0, 85.0, 55.0, 12.5,
                 25000, 12.5f, 0.0f, 18, 32.5f};
  d.customers = {{"Unbeatable manufacturing turnaround and precision quality",
                  "Zero defect rate across smartphone batches"},
                 {"Strict component lead times during semiconductor shortages"},
                 45000, 4.6f, 68, 89.0f, 3.5f, 9.1f, 8.7f, 4.1f};
  return d;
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

  // Governance.
  const ManagementGovernance& mg = dossier.management;
  float g = 2.0f;
  if (mg.promoter_pledge_pct > 20.0) {
    r.red_flags.push_back(fmt("Promoter pledging is dangerously high at {:.1}% (High insolvency risk)",
                              mg.promoter_pledge_pct));
    g = 0.5f;
  } else if (mg.promoter_pledge_pct == 0.0) {
    r.takeaways.push_back("Pristine zero promoter pledging; aligned shareholder interests");
    g = 2.5f;
  }
  if (mg.auditor_qualified) {
    r.red_flags.push_back(
        "Auditor qualified report on significant related-party transactions with promoter entities");
    g = g - 1.0f;
  }
  if (mg.board_independence_pct >= 50.0) {
    g = g + 0.5f;
  } else {
    r.red_flags.push_back("Board of Directors lacks adequate independent oversight (< 50% independent)");
  }

  // Moat.
  const MarketMoat& mm = dossier.moat;
  float m = 2.0f;
  if (mm.market_share_pct >= 30.0) {
    r.takeaways.push_back(fmt("Dominant industry market leader with {:.1}% market share (Rank #1)",
                              mm.market_share_pct));
    m = 3.0f;
  } else if (mm.market_share_pct < 8.0) {
    r.red_flags.push_back(fmt("Fringe industry player with low pricing power ({:.1}% market share)",
                              mm.market_share_pct));
    m = 1.2f;
  }
  if (mm.pricing_power >= 8.0f) {
    r.takeaways.push_back(
        "Exceptional pricing power: able to pass raw material inflation directly to end consumers");
    m = m + 0.5f;
  }

  // Network.
  const PhysicalNetwork& pn = dossier.network;
  float o = 2.0f;
  if (pn.active_outlets > 1000) {
    r.takeaways.push_back(
        fmt("Formidable pan-India distribution moat across {} active outlets", pn.active_outlets));
    o = 2.5f;
  }
  if (pn.plant_utilization_pct > 80.0f) {
    r.takeaways.push_back(
        fmt("High manufacturing efficiency at {:.1}% capacity utilization", pn.plant_utilization_pct));
    o = o + 0.5f;
  } else if (pn.plant_utilization_pct < 50.0f) {
    r.red_flags.push_back(fmt("Sub-optimal plant utilization ({:.1}%): high fixed cost overhead drag",
                              pn.plant_utilization_pct));
    o = o - 0.7f;
  }

  // Franchise.
  const FranchiseEconomics& fe = dossier.franchise;
  float f = 2.0f;
  if (fe.franchise_roi_pct >= 25.0f && fe.payback_months < 25) {
    r.takeaways.push_back(
        fmt("Highly attractive franchise proposition: {:.1}% annual ROI with {}-month payback",
            fe.franchise_roi_pct, fe.payback_months));
    f = 2.8f;
  } else if (fe.franchise_roi_pct < 12.0f || fe.payback_months >= 37) {
    r.red_flags.push_back(
        fmt("Weak dealership economics: {:.1}% ROI is inferior to cost of capital; risking dealer churn",
            fe.franchise_roi_pct));
    f = 1.0f;
  }

  // Customers.
  const CustomerSentiment& cs = dossier.customers;
  r.takeaways.push_back(fmt("Stellar customer delight: NPS +{} with {:.1}% positive sentiment", cs.nps,
                            cs.positive_sentiment_pct));
  const float c = 2.8f;

  // fmax/fmin keep the clamp total even for a NaN sum.
  float x = g + m + o + f + c;
  x = std::fmin(std::fmax(x, 1.0f), 10.0f);
  r.health_score = static_cast<float>(std::round(static_cast<double>(x) * 10.0) / 10.0);
  if (x >= 7.8f && r.red_flags.empty()) {
    r.verdict = GroundTruthVerdict::ExceptionalInstitutionalMoat;
  } else if (x >= 5.0f && r.red_flags.size() < 3) {
    r.verdict = GroundTruthVerdict::StableOperationWithFriction;
  } else {
    r.verdict = GroundTruthVerdict::CriticalGroundDeterioration;
  }
  return r;
}

}  // namespace talvorine
