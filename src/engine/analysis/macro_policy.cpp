/*
 * Scores how government policy and macro indicators affect a company's sector. assess_macro_policy
 * lower-cases the sector once and adds a fixed amount for each matching policy item. It then
 * applies the crude-oil, rupee and bond-yield rules, but only for indicators present in the map.
 * Finally it clamps the total and sets the beneficiary flag. Every reason text goes into one of
 * three lists, in the order the rules run.
 */
#include "engine/analysis/macro_policy.h"

#include <cmath>

#include "engine/evidence/keyword_match.h"
#include "platform/format.h"

namespace talvorine {
namespace {

// Each keyword group is matched by substring against the lower-cased sector. A short word like
// "it" therefore also matches any sector containing those two letters.
constexpr std::string_view kCrudeConsumerWords[] = {"paint", "tyre", "chemical", "airline", "auto"};
constexpr std::string_view kUpstreamWords[] = {"exploration", "upstream"};
constexpr std::string_view kExporterWords[] = {"it", "software", "pharma"};
constexpr std::string_view kRateSensitiveWords[] = {"infra", "capital goods", "real estate"};

// An item matches at its first keyword that contains, or is contained in,
// the lower-cased sector; it counts once however many keywords match.
bool policy_matches(const PolicyItem& item, std::string_view sector) {
  for (const std::string& keyword : item.affected_sectors) {
    const std::string k = lower_label(keyword);
    // Both directions are tried, so the keyword "auto" matches the sector "automotive software",
    // and the sector "power" matches the keyword "power grid".
    if (contains(sector, k) || contains(k, sector)) return true;
  }
  return false;
}

const MacroIndicator* find(const MacroIndicators& indicators, MacroKind kind) {
  auto it = indicators.find(kind);
  // A null pointer means the indicator is absent, and its rule is skipped entirely.
  return it == indicators.end() ? nullptr : &it->second;
}

}  // namespace

MacroPolicyImpact assess_macro_policy(std::string_view symbol, std::string_view sector,
                                      const std::vector<PolicyItem>& policy_items,
                                      const MacroIndicators& macro_indicators) {
  MacroPolicyImpact out;
  out.symbol = symbol;
  out.sector = sector;
  const std::string s = lower_label(sector);
  double score = 0.0;

  for (const PolicyItem& item : policy_items) {
    // A Neutral item matches but adds no score and no text.
    if (!policy_matches(item, s)) continue;
    switch (item.impact) {
      case PolicyImpact::StrongTailwind:
        score += 35.0;
        out.policy_catalysts.push_back(fmt("{}: {}", item.title, item.summary));
        break;
      case PolicyImpact::Tailwind:
        score += 20.0;
        out.policy_catalysts.push_back(fmt("{}: {}", item.title, item.summary));
        break;
      case PolicyImpact::Neutral:
        break;
      case PolicyImpact::Headwind:
        score += -25.0;
        out.headwinds.push_back(fmt("Policy Headwind: {}", item.title));
        break;
    }
  }

  if (const MacroIndicator* crude = find(macro_indicators, MacroKind::CrudeOil)) {
    if (contains_any(s, kCrudeConsumerWords)) {
      // Either condition is enough: crude at 85 that is falling still counts as a tailwind and
      // adds 25.
      if (crude->value < 80.0 || crude->trend == MacroTrend::Falling) {
        score += 25.0;
        out.macro_tailwinds.push_back(
            fmt("Crude softening at ${:.2}/bbl expands gross margins (Derivatives are major COGS)", crude->value));
      } else {
        score += -20.0;
        out.headwinds.push_back(fmt("High crude at ${:.2}/bbl compresses operating margins", crude->value));
      }
    } else if (contains(s, "oil") && contains_any(s, kUpstreamWords)) {
      if (crude->value >= 80.0) {
        score += 25.0;
        out.macro_tailwinds.push_back("High crude realizes higher upstream EBITDA/boe");
      } else {
        score += -15.0;
        out.headwinds.push_back("Sub-$80 crude dampens upstream realizations");
      }
    }
  }

  if (const MacroIndicator* usd_inr = find(macro_indicators, MacroKind::UsdInr)) {
    // There is no headwind branch here: a rupee below 83.5, or a sector that is not an exporter,
    // simply adds nothing.
    if (contains_any(s, kExporterWords) && usd_inr->value >= 83.5) {
      score += 20.0;
      out.macro_tailwinds.push_back(
          fmt("USD/INR at {:.2} generates rupee realization tailwinds for export billings", usd_inr->value));
    }
  }

  if (const MacroIndicator* gsec = find(macro_indicators, MacroKind::GSec10Y)) {
    if (contains_any(s, kRateSensitiveWords) && gsec->value <= 7.0) {
      score += 15.0;
      out.macro_tailwinds.push_back(
          fmt("Sub-7.0% 10Y G-Sec ({:.2}%) lowers long-term infrastructure project financing costs", gsec->value));
    }
  }

  // Clamps the score to plus or minus 100. For example, two strong tailwinds plus the crude and
  // rupee rules reach 35+35+25+20 = 115, which is stored as 100.
  out.net_tailwind_score = std::fmin(std::fmax(score, -100.0), 100.0);
  // The flag needs both the threshold and at least one catalyst, so a sector that reaches 45 from
  // macro rules alone is not flagged.
  out.asymmetric_beneficiary = out.net_tailwind_score >= kAsymmetricBeneficiaryScore && !out.policy_catalysts.empty();
  return out;
}

}  // namespace talvorine
