#include "engine/report/master_report.h"

#include <algorithm>
#include <chrono>

#include "engine/report/analysis_engine.h"
#include "engine/report/disclaimer.h"
#include "engine/report/flash_alpha_card.h"
#include "engine/analysis/tam_outlook.h"
#include "platform/error.h"
#include "platform/format.h"

namespace talvorine {

std::string_view variant_name(MasterVerdict verdict) {
  switch (verdict) {
    case MasterVerdict::StrongAccumulation: return "StrongAccumulation";
    case MasterVerdict::NeutralWatch: return "NeutralWatch";
    case MasterVerdict::AvoidRisk: return "AvoidRisk";
  }
  return "Unknown";
}

float macro_component(double net_tailwind_score) {
  return static_cast<float>(std::clamp(net_tailwind_score / 10.0 + 5.0, 1.0, 10.0));
}

float composite_score(float fundamental, float technical, float tam, float macro) {
  const float blended = ((0.35F * fundamental + 0.30F * technical) + 0.20F * tam) + 0.15F * macro;
  return std::clamp(blended, 1.0F, 10.0F);
}

MasterVerdict settle_verdict(float composite, std::size_t risk_flag_count) {
  if (composite >= 7.5F && risk_flag_count == 0) return MasterVerdict::StrongAccumulation;
  if (composite < 4.8F) return MasterVerdict::AvoidRisk;
  return risk_flag_count >= 2 ? MasterVerdict::AvoidRisk : MasterVerdict::NeutralWatch;
}

namespace {

std::int64_t now_ms() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
}

// Latest revenue, the base of the sector and contract-fact steps.
double base_revenue_cr(const StockRecord& record) {
  return record.income_statements.empty() ? 1000.0 : record.income_statements.back().revenue_cr;
}

}  // namespace

MasterReport AnalysisEngine::generate_master_report(std::string_view symbol, const std::vector<Candle>& candles,
                                                    std::optional<std::string_view> commentary,
                                                    std::optional<std::string_view> source_url) const {
  // 1. Lookup: a private copy, unaffected by later changes to the database.
  std::optional<StockRecord> found = stocks_->get(std::string(symbol));
  if (!found) throw Error(fmt("Stock ticker {} not found in in-memory database", symbol));
  const StockRecord& record = *found;

  MasterReport report;
  report.symbol = symbol;
  report.company_name = record.company_name;
  report.sector = record.sector;
  report.price = record.price;
  report.market_cap_cr = record.market_cap_cr;

  // 2. Fundamentals.
  report.ratios = compute_fundamental_ratios(record);
  report.fundamental_score = report.ratios ? report.ratios->health_score : 5.0F;

  // 3. Technicals.
  if (!candles.empty()) {
    report.technicals = compute_technical_snapshot(candles);
    report.technical_score = report.technicals->technical_score;
  } else {
    report.technical_score = 5.0F;
  }

  // 4. Sector market size.
  const TamOutlook& tam = report.tam_outlook.emplace(build_tam_outlook(record));
  report.tam_score = tam.tam_score;

  // 5. Commentary.
  if (commentary) {
    report.commentary =
        financial_regexes_.analyze_commentary(*commentary, reranker_ ? &*reranker_ : nullptr);
  }

  // 6. Web intelligence from a source page; a failed fetch leaves it absent
  //    without a message. It feeds no catalyst, risk flag or score.
  if (source_url) {
    const std::string url(*source_url);
    std::optional<std::string> content;
    try {
      content = scraper_.fetch_clean_text(url);
    } catch (const Error&) {
    }
    if (content) {
      report.web_intel = scraper_.analyze_intelligence(url, "Public Financial Intelligence", std::move(*content));
    }
  }

  // 7. Catalysts and risk flags from fundamentals, technicals and commentary.
  std::vector<std::string>& catalysts = report.catalysts;
  std::vector<std::string>& risks = report.risk_flags;
  if (const auto& r = report.ratios) {
    if (r->roce_pct >= 20.0) catalysts.push_back(fmt("High-quality ROCE of {:.1}%", r->roce_pct));
    if (r->debt_to_equity <= 0.2) {
      catalysts.emplace_back("Virtually debt-free balance sheet");
    } else if (r->debt_to_equity > 1.2) {
      risks.push_back(fmt("Elevated Debt-to-Equity of {:.2}x", r->debt_to_equity));
    }
    if (r->cfo_to_pat < 0.6) risks.push_back(fmt("Weak cash conversion: CFO/PAT only {:.2}x", r->cfo_to_pat));
  }
  if (const auto& t = report.technicals) {
    if (t->golden_cross) catalysts.emplace_back("Bullish 50/200 EMA Golden Cross active");
    for (const PatternSignal& p : t->patterns) catalysts.push_back(fmt("Technical pattern: {}", p.pattern));
  }
  if (const auto& c = report.commentary) {
    if (!c->capex_mentions.empty()) {
      catalysts.push_back(fmt("Capex initiative disclosed: {}", c->capex_mentions.front()));
    }
    if (!c->pledge_mentions.empty()) {
      risks.push_back(fmt("Promoter pledge risk detected: {}", c->pledge_mentions.front()));
    }
  }

  // 8. Macro and policy.
  const MacroPolicyImpact& macro = report.macro_policy.emplace(assess_macro_policy(symbol, record.sector));
  for (const std::string& p : macro.policy_catalysts) catalysts.push_back(fmt("Policy Catalyst: {}", p));
  for (const std::string& m : macro.macro_tailwinds) catalysts.push_back(fmt("Macro Tailwind: {}", m));
  for (const std::string& h : macro.headwinds) risks.push_back(fmt("Macro Headwind: {}", h));

  // 9. Contract facts.
  if (commentary) {
    const ContractFacts& facts = report.contract_facts.emplace(fact_extractor_.extract(*commentary, base_revenue_cr(record)));
    if (facts.contract_value_cr) catalysts.push_back(fmt("New contract win: ₹{:.1} Cr", *facts.contract_value_cr));
    if (facts.capacity) catalysts.push_back(fmt("Capacity expansion: {}", *facts.capacity));
  }

  // 10. Scenario valuation.
  const bool has_pledge = report.commentary && !report.commentary->pledge_mentions.empty();
  const ScenarioValuation& valuation = report.valuation.emplace(build_scenario_valuation(
      symbol, record, report.ratios, tam, assumed_pledge_pct(has_pledge), macro.asymmetric_beneficiary));
  if (valuation.blind_spot_detected) {
    catalysts.push_back(fmt(
        "Institutional Blind Spot Detected (Disparity Index: {:.0}/100) — Low PE relative to high growth",
        valuation.blind_spot_index));
  }

  // 11-12. Composite score and verdict.
  report.composite_score = composite_score(report.fundamental_score, report.technical_score, report.tam_score,
                                           macro_component(macro.net_tailwind_score));
  report.verdict = settle_verdict(report.composite_score, risks.size());

  // 13. One clock reading, shared by the report and its card.
  report.generated_at_ms = now_ms();

  // 14. Flash alpha card for a policy beneficiary or a blind spot.
  if (macro.asymmetric_beneficiary || valuation.blind_spot_detected) {
    alert_hub_.publish(build_flash_alpha_card(symbol, record, catalysts, macro, tam, report.commentary, valuation,
                                              report.composite_score, report.generated_at_ms));
  }

  // 15. The rest of the report.
  report.disclaimer = ENGINE_DISCLAIMER;
  return report;
}

}  // namespace talvorine
