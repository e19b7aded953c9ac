// On-ground due diligence ("scuttlebutt"): a company reviewed from the ground
// up across governance, moat, network, franchise economics and customers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talvorine {

struct ManagementGovernance {
  std::string ceo_name;
  std::string ceo_profile;
  double promoter_holding_pct = 0.0;
  double promoter_pledge_pct = 0.0;
  double related_party_revenue_pct = 0.0;
  double key_managerial_pay_pct = 0.0;
  double board_independence_pct = 0.0;
  float management_roce_pct = 0.0f;
  bool auditor_qualified = false;
  bool regulatory_action_pending = false;
};

struct Competitor {
  std::string name;
  double market_share_pct = 0.0;
  float relative_cost_index = 0.0f;
};

struct MarketMoat {
  std::vector<Competitor> competitors;
  double industry_size_cr = 0.0;
  double market_share_pct = 0.0;
  double top_clients_revenue_pct = 0.0;
  std::uint32_t industry_rank = 0;
  float pricing_power = 0.0f;  // 0..10
  bool incentive_scheme_beneficiary = false;
};

struct PhysicalNetwork {
  std::uint32_t active_outlets = 0;
  std::uint32_t sites_listed = 0;
  std::uint32_t sites_unverified = 0;
  float urban_mix_pct = 0.0f;
  float rural_mix_pct = 0.0f;
  std::uint32_t sites_visited = 0;
  float plant_utilization_pct = 0.0f;
  std::uint32_t states_covered = 0;
};

struct FranchiseEconomics {
  std::string arrangement;
  double upfront_fee_cr = 0.0;
  double setup_capex_cr = 0.0;
  double annual_revenue_cr = 0.0;
  double working_capital_cr = 0.0;
  double peak_revenue_cr = 0.0;
  double gross_margin_pct = 0.0;
  double operating_cost_cr = 0.0;
  double net_margin_pct = 0.0;
  std::uint32_t partner_workforce = 0;
  float royalty_pct = 0.0f;
  float partner_churn_pct = 0.0f;
  std::uint32_t payback_months = 0;
  float franchise_roi_pct = 0.0f;
};

struct CustomerSentiment {
  std::vector<std::string> praise;
  std::vector<std::string> concerns;
  std::int64_t reviews_sampled = 0;
  float average_rating = 0.0f;
  std::int32_t nps = 0;
  float positive_sentiment_pct = 0.0f;
  float complaint_rate_pct = 0.0f;
  float quality_score = 0.0f;
  float service_score = 0.0f;
  float return_rate_pct = 0.0f;
};

struct ScuttlebuttDossier {
  std::string company_name;
  std::string sector;
  ManagementGovernance management;
  MarketMoat moat;
  PhysicalNetwork network;
  FranchiseEconomics franchise;
  CustomerSentiment customers;
};

enum class GroundTruthVerdict : std::uint8_t {
  ExceptionalInstitutionalMoat,
  StableOperationWithFriction,
  CriticalGroundDeterioration,
};
std::string_view variant_name(GroundTruthVerdict verdict);

struct ScuttlebuttReport {
  std::string company_name;
  std::string symbol;
  std::string sector;
  ManagementGovernance management;
  MarketMoat moat;
  PhysicalNetwork network;
  FranchiseEconomics franchise;
  CustomerSentiment customers;
  std::vector<std::string> takeaways;
  std::vector<std::string> red_flags;
  float health_score = 0.0f;  // 1.0..10.0, one decimal
  GroundTruthVerdict verdict = GroundTruthVerdict::CriticalGroundDeterioration;
};

// The dossier the engine evaluates whatever symbol it is given.
ScuttlebuttDossier scuttlebutt_sample_dossier();

// One area of the review: its points toward the health score and the
// takeaways and red flags it adds, in order.
struct AreaFinding {
  float points = 0.0f;
  std::vector<std::string> takeaways;
  std::vector<std::string> red_flags;
};

// The five areas, each judged on its own (32-bit arithmetic).
AreaFinding review_governance(const ManagementGovernance& management);
AreaFinding review_moat(const MarketMoat& moat);
AreaFinding review_network(const PhysicalNetwork& network);
AreaFinding review_franchise(const FranchiseEconomics& franchise);
AreaFinding review_customers(const CustomerSentiment& customers);

// ExceptionalInstitutionalMoat at 7.8 or more without red flags;
// StableOperationWithFriction at 5.0 or more with fewer than three;
// otherwise CriticalGroundDeterioration.
GroundTruthVerdict ground_truth_verdict(float score, std::size_t red_flags);

// Reviews the five areas in the order above; the health score is the sum
// of their points clamped to 1..10 and rounded to one decimal, the verdict
// is taken on the unrounded score.
ScuttlebuttReport score_scuttlebutt(std::string_view symbol, const ScuttlebuttDossier& dossier);

}  // namespace talvorine
