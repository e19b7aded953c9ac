/*
 * Assembles the flash alpha card for one stock from values the master report has already computed.
 * It uses fixed wording where a list is empty and copies the base and bull targets from the
 * scenario valuation. card_conviction rescales the composite score for the card's last field.
 */
#include "engine/report/flash_alpha_card.h"

#include <algorithm>

#include "engine/report/disclaimer.h"
#include "platform/format.h"
#include "platform/rounding.h"

namespace talvorine {

double card_conviction(float composite_score) {
  // Worked values: a composite of 7.34 scales to 73.4. A composite of 4.2 scales to 42 and is
  // raised to 50. A composite of 10.0 scales to 100 and is capped at 99.
  const double scaled = std::clamp(static_cast<double>(composite_score) * 10.0, 50.0, 99.0);
  return round1(scaled);
}

FlashAlphaCard build_flash_alpha_card(std::string_view symbol, const StockRecord& record,
                                      const std::vector<std::string>& catalysts, const MacroPolicyImpact& macro,
                                      const TamOutlook& tam, const std::optional<CommentaryInsights>& commentary,
                                      const ScenarioValuation& valuation, float composite_score,
                                      std::int64_t generated_at_ms) {
  // This is the same test build_master_report uses for the valuation, so the pledge note shows the
  // pledge percentage the targets were computed with.
  const bool has_pledge = commentary && !commentary->pledge_mentions.empty();
  FlashAlphaCard card;
  card.alert_id = fmt("ALPHA_{}_{}", symbol, generated_at_ms);
  card.symbol = symbol;
  card.company_name = record.company_name;
  card.sector = record.sector;
  // Only the first catalyst is shown. The report appends fundamentals first, so a fundamental
  // catalyst leads when there is one.
  card.lead_catalyst = catalysts.empty() ? "Asymmetric Growth Opportunity" : catalysts.front();
  card.policy_note = macro.policy_catalysts.empty() ? "Neutral Policy Climate" : macro.policy_catalysts.front();
  card.moat_note = "Proprietary manufacturing specifications and scale";
  card.market_share_note =
      fmt("Market share expanding from {:.1}% towards {:.1}%", tam.market_share_pct, projected_share_pct(tam));
  card.pledge_note = fmt("Promoter pledge: {:.1}%", assumed_pledge_pct(has_pledge));
  card.execution_note = "Robust order book execution and delivery pipeline";
  // The upside carries its own sign, so a fall reads "(-7.5%)", not "(+-7.5%)".
  card.target_note =
      fmt("Forward Supercycle Target: ₹{:.1} ({:+.1}%)", valuation.bull.target_price, valuation.bull.upside_pct);
  card.disclaimer = kEngineDisclaimer;
  card.generated_at_ms = generated_at_ms;
  card.price = record.price;
  card.base_target = valuation.base.target_price;
  card.supercycle_target = valuation.bull.target_price;
  card.supercycle_upside_pct = valuation.bull.upside_pct;
  card.conviction = card_conviction(composite_score);
  return card;
}

}  // namespace talvorine
