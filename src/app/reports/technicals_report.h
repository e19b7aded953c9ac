// The technical-indicator and candlestick-pattern report.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/technicals.h"

namespace talvorine {

// The momentum label follows the RSI: above 70 "Overbought", below 30
// "Oversold", otherwise "Bullish Trend"; one line per detected pattern.
std::vector<std::string> technicals_report_lines(std::string_view symbol, const TechnicalSnapshot& s);

// The report over the synthetic daily bars, labelled with `symbol` (the
// figures do not depend on it).
void run_technicals_engine(std::string_view symbol);

}  // namespace talvorine
