// The 6-vector master report of one company: every analysis of the engine,
// the catalysts and risk flags drawn from them, a weighted composite score
// from 1 to 10 and a three-way verdict.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/fundamentals.h"
#include "engine/analysis/macro_policy.h"
#include "engine/analysis/tam_outlook.h"
#include "engine/analysis/technicals.h"
#include "engine/analysis/valuation.h"
#include "engine/evidence/commentary_evidence.h"
#include "engine/evidence/fact_extractor.h"
#include "engine/stream/cdp_scraper.h"

namespace talvorine {

enum class MasterVerdict : std::uint8_t { StrongAccumulation = 0, NeutralWatch = 1, AvoidRisk = 2 };
std::string_view variant_name(MasterVerdict verdict);

struct MasterReport {
  std::string symbol;  // as requested
  std::string company_name;
  std::string sector;
  double price = 0.0;
  double market_cap_cr = 0.0;
  std::optional<FundamentalRatios> ratios;        // absent without statement rows
  std::optional<TechnicalSnapshot> technicals;    // absent without candles
  std::optional<TamOutlook> tam_outlook;          // always set here
  std::optional<CommentaryInsights> commentary;   // set exactly when commentary was given
  std::optional<ContractFacts> contract_facts;    // set exactly when commentary was given
  std::optional<MacroPolicyImpact> macro_policy;  // always set here
  std::optional<ScenarioValuation> valuation;     // always set here
  std::optional<WebIntelligence> web_intel;       // set when a source page was given and fetched
  float fundamental_score = 5.0F;
  float technical_score = 5.0F;
  float tam_score = 5.0F;
  float composite_score = 5.0F;
  MasterVerdict verdict = MasterVerdict::NeutralWatch;
  std::vector<std::string> catalysts;
  std::vector<std::string> risk_flags;
  std::string disclaimer;
  std::int64_t generated_at_ms = 0;  // UTC milliseconds, taken after the verdict
};

// Macro component of the composite: net tailwind / 10 + 5, clamped to [1, 10].
float macro_component(double net_tailwind_score);

// ((0.35 F + 0.30 T) + 0.20 S) + 0.15 M in 32-bit arithmetic, clamped to [1, 10].
float composite_score(float fundamental, float technical, float tam, float macro);

// StrongAccumulation at 7.5 or more without risk flags; AvoidRisk below 4.8
// or with two or more risk flags; otherwise NeutralWatch.
MasterVerdict settle_verdict(float composite, std::size_t risk_flag_count);

// The catalysts and risk flags one analysis contributes, each in report order.
struct ReportSignals {
  std::vector<std::string> catalysts;
  std::vector<std::string> risk_flags;
};
ReportSignals fundamental_signals(const FundamentalRatios& ratios);
ReportSignals technical_signals(const TechnicalSnapshot& technicals);
// Only the first capex and the first pledge mention count.
ReportSignals commentary_signals(const CommentaryInsights& commentary);
ReportSignals macro_policy_signals(const MacroPolicyImpact& macro);
ReportSignals contract_signals(const ContractFacts& facts);
ReportSignals valuation_signals(const ScenarioValuation& valuation);

class AnalysisEngine;

// The report behind AnalysisEngine::generate_master_report, built from the
// engine's state: the analyses, then the catalysts and risk flags of each
// source (fundamentals, technicals, commentary, macro and policy, contract
// facts, valuation), the composite score and verdict, and the flash alpha
// card on the engine's hub for a policy beneficiary or a blind spot.
MasterReport build_master_report(const AnalysisEngine& engine, std::string_view symbol,
                                 const std::vector<Candle>& candles, std::optional<std::string_view> commentary,
                                 std::optional<std::string_view> source_url);

}  // namespace talvorine
