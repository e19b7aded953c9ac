/*
 * Builds one company's master report. It copies the stock record, runs the scored analyses,
 * gathers catalysts and risk flags source by source, blends four scores into a composite and
 * settles a verdict. Each *_signals function turns one analysis into strings that append moves
 * onto the report. The verdict counts risk flags, so it must come after the last append. When the
 * macro assessment marks a policy beneficiary or the valuation finds a blind spot, a flash alpha
 * card is published on the engine's hub before the report is returned.
 */
#include "engine/report/master_report.h"

#include <algorithm>
#include <chrono>

#include "engine/analysis/tam_outlook.h"
#include "engine/report/analysis_engine.h"
#include "engine/report/disclaimer.h"
#include "engine/report/flash_alpha_card.h"
#include "platform/error.h"
#include "platform/format.h"

namespace talvorine {

std::string_view variant_name(MasterVerdict verdict) {
  switch (verdict) {
    case MasterVerdict::StrongAccumulation:
      return "StrongAccumulation";
    case MasterVerdict::NeutralWatch:
      return "NeutralWatch";
    case MasterVerdict::AvoidRisk:
      return "AvoidRisk";
  }
  // This is reached only for a value outside the three enumerators, such as one cast from a stray
  // integer.
  return "Unknown";
}

// Maps a tailwind score onto the 1-10 scale. A score of 20 gives 7.0 and 0 gives 5.0. A score of
// -60 gives -1, which is raised to 1, and 70 gives 12, which is cut to 10.
float macro_component(double net_tailwind_score) {
  return static_cast<float>(std::clamp(net_tailwind_score / 10.0 + 5.0, 1.0, 10.0));
}

float composite_score(float fundamental, float technical, float tam, float macro) {
  // The weights sum to 1.0. Example: F 8, T 6, S 7 and M 7 give 2.8 + 1.8 + 1.4 + 1.05 = 7.05.
  const float blended = ((0.35F * fundamental + 0.30F * technical) + 0.20F * tam) + 0.15F * macro;
  return std::clamp(blended, 1.0F, 10.0F);
}

MasterVerdict settle_verdict(float composite, std::size_t risk_flag_count) {
  // This check runs first, so a high score with any risk flag falls through. A score of 8.0 with
  // one flag is NeutralWatch, 8.0 with two flags is AvoidRisk, and 4.5 with no flags is AvoidRisk.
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
  // Without income statement rows, the base is a fixed 1000.0.
  return record.income_statements.empty() ? 1000.0 : record.income_statements.back().revenue_cr;
}

// The signals are taken by value so their strings can be moved, and each source's own order is
// kept after what is already on the report.
void append(MasterReport& report, ReportSignals signals) {
  for (std::string& c : signals.catalysts) report.catalysts.push_back(std::move(c));
  for (std::string& r : signals.risk_flags) report.risk_flags.push_back(std::move(r));
}

// A private copy of the record, unaffected by later changes to the database.
StockRecord look_up(const StockDatabase& stocks, std::string_view symbol) {
  std::optional<StockRecord> found = stocks.get(std::string(symbol));
  if (!found) throw Error(fmt("Stock ticker {} not found in in-memory database", symbol));
  return std::move(*found);
}

// Fundamentals, technicals (without candles the neutral 5.0) and the sector's market size.
void score_analyses(MasterReport& report, const StockRecord& record, const std::vector<Candle>& candles) {
  report.ratios = compute_fundamental_ratios(record);
  // A missing ratio set scores the neutral 5.0, the same as missing candles.
  report.fundamental_score = report.ratios ? report.ratios->health_score : 5.0F;
  if (!candles.empty()) {
    report.technicals = compute_technical_snapshot(candles);
    report.technical_score = report.technicals->technical_score;
  } else {
    report.technical_score = 5.0F;
  }
  // emplace returns the stored outlook, so tam_outlook is set from here on. The valuation and card
  // steps later dereference it without checking.
  report.tam_score = report.tam_outlook.emplace(build_tam_outlook(record)).tam_score;
}

// The source page's intelligence; a failed fetch leaves it absent without a
// message. It feeds no catalyst, risk flag or score.
std::optional<WebIntelligence> web_intelligence(const CdpScraper& scraper, std::string_view source_url) {
  const std::string url(source_url);
  std::optional<std::string> content;
  try {
    // Only talvorine::Error is caught here; any other exception from the fetch leaves the report
    // unbuilt.
    content = scraper.fetch_clean_text(url);
  } catch (const Error&) {
  }
  if (!content) return std::nullopt;
  return scraper.analyze_intelligence(url, "Public Financial Intelligence", std::move(*content));
}

}  // namespace

ReportSignals fundamental_signals(const FundamentalRatios& r) {
  ReportSignals s;
  if (r.roce_pct >= 20.0) s.catalysts.push_back(fmt("High-quality ROCE of {:.1}%", r.roce_pct));
  // A ratio above 0.2 and up to 1.2 adds neither a catalyst nor a flag.
  if (r.debt_to_equity <= 0.2) {
    s.catalysts.emplace_back("Virtually debt-free balance sheet");
  } else if (r.debt_to_equity > 1.2) {
    s.risk_flags.push_back(fmt("Elevated Debt-to-Equity of {:.2}x", r.debt_to_equity));
  }
  if (r.cfo_to_pat < 0.6) s.risk_flags.push_back(fmt("Weak cash conversion: CFO/PAT only {:.2}x", r.cfo_to_pat));
  return s;
}

ReportSignals technical_signals(const TechnicalSnapshot& t) {
  ReportSignals s;
  if (t.golden_cross) s.catalysts.emplace_back("Bullish 50/200 EMA Golden Cross active");
  for (const PatternSignal& p : t.patterns) s.catalysts.push_back(fmt("Technical pattern: {}", p.pattern));
  return s;
}

ReportSignals commentary_signals(const CommentaryInsights& c) {
  ReportSignals s;
  if (!c.capex_mentions.empty()) s.catalysts.push_back(fmt("Capex initiative disclosed: {}", c.capex_mentions.front()));
  if (!c.pledge_mentions.empty()) {
    s.risk_flags.push_back(fmt("Promoter pledge risk detected: {}", c.pledge_mentions.front()));
  }
  return s;
}

ReportSignals macro_policy_signals(const MacroPolicyImpact& m) {
  ReportSignals s;
  // All policy catalysts come before all tailwinds. Each headwind becomes a risk flag and so
  // counts toward the verdict.
  for (const std::string& p : m.policy_catalysts) s.catalysts.push_back(fmt("Policy Catalyst: {}", p));
  for (const std::string& t : m.macro_tailwinds) s.catalysts.push_back(fmt("Macro Tailwind: {}", t));
  for (const std::string& h : m.headwinds) s.risk_flags.push_back(fmt("Macro Headwind: {}", h));
  return s;
}

ReportSignals contract_signals(const ContractFacts& f) {
  ReportSignals s;
  if (f.contract_value_cr) s.catalysts.push_back(fmt("New contract win: ₹{:.1} Cr", *f.contract_value_cr));
  if (f.capacity) s.catalysts.push_back(fmt("Capacity expansion: {}", *f.capacity));
  return s;
}

ReportSignals valuation_signals(const ScenarioValuation& v) {
  ReportSignals s;
  if (v.blind_spot_detected) {
    s.catalysts.push_back(
        fmt("Institutional Blind Spot Detected (Disparity Index: {:.0}/100) — Low PE relative to high growth",
            v.blind_spot_index));
  }
  return s;
}

MasterReport build_master_report(const AnalysisEngine& engine, std::string_view symbol,
                                 const std::vector<Candle>& candles, std::optional<std::string_view> commentary,
                                 std::optional<std::string_view> source_url) {
  // An unknown symbol throws here, before any analysis runs or any card is published.
  const StockRecord record = look_up(*engine.stocks(), symbol);
  MasterReport report;
  report.symbol = symbol;
  report.company_name = record.company_name;
  report.sector = record.sector;
  report.price = record.price;
  report.market_cap_cr = record.market_cap_cr;

  score_analyses(report, record, candles);
  if (commentary) {
    const std::optional<Reranker>& reranker = engine.reranker();
    report.commentary = engine.financial_regexes().analyze_commentary(*commentary, reranker ? &*reranker : nullptr);
  }
  if (source_url) report.web_intel = web_intelligence(engine.scraper(), *source_url);

  // Catalysts and risk flags, source by source in this order.
  if (report.ratios) append(report, fundamental_signals(*report.ratios));
  if (report.technicals) append(report, technical_signals(*report.technicals));
  if (report.commentary) append(report, commentary_signals(*report.commentary));
  // The macro assessment runs for every report, so macro_policy is always set. Its reference is
  // reused for the valuation, the composite and the card.
  const MacroPolicyImpact& macro = report.macro_policy.emplace(engine.assess_macro_policy(symbol, record.sector));
  append(report, macro_policy_signals(macro));
  // Contract facts need the raw commentary text, so they are extracted only when commentary was
  // given, measured against the latest revenue.
  if (commentary) {
    const ContractFacts& facts =
        report.contract_facts.emplace(engine.fact_extractor().extract(*commentary, base_revenue_cr(record)));
    append(report, contract_signals(facts));
  }
  // The pledge percentage fed to the valuation depends only on whether the commentary yielded a
  // pledge mention. The card repeats this test for its note.
  const bool has_pledge = report.commentary && !report.commentary->pledge_mentions.empty();
  const ScenarioValuation& valuation =
      report.valuation.emplace(build_scenario_valuation(symbol, record, report.ratios, *report.tam_outlook,
                                                        assumed_pledge_pct(has_pledge), macro.asymmetric_beneficiary));
  append(report, valuation_signals(valuation));

  report.composite_score = composite_score(report.fundamental_score, report.technical_score, report.tam_score,
                                           macro_component(macro.net_tailwind_score));
  report.verdict = settle_verdict(report.composite_score, report.risk_flags.size());
  // One clock reading, shared by the report and its card.
  report.generated_at_ms = now_ms();
  // The card gets the full catalyst list and the report's own timestamp, so its alert id carries
  // the report's time.
  if (macro.asymmetric_beneficiary || valuation.blind_spot_detected) {
    engine.alert_hub().publish(build_flash_alpha_card(symbol, record, report.catalysts, macro, *report.tam_outlook,
                                                      report.commentary, valuation, report.composite_score,
                                                      report.generated_at_ms));
  }
  report.disclaimer = kEngineDisclaimer;
  return report;
}

}  // namespace talvorine
