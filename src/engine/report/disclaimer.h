// The research disclaimer carried by every master report and alert card.
#pragma once

#include <string_view>

namespace talvorine {

inline constexpr std::string_view kEngineDisclaimer =
    "Algorithmic Quantitative Analysis Engine — strictly for informational and quantitative research "
    "purposes. Pellanora Financial Super Engine is not a SEBI-registered Research Analyst or Investment "
    "Adviser under SEBI (Research Analysts) Regulations, 2014. No content constitutes financial advice or "
    "solicitation to buy or sell securities.";

}  // namespace talvorine
