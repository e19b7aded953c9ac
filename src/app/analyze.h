// The `analyze` run: banner, a fresh analysis state, the master report over
// the synthetic daily bars and a short summary.
#pragma once

#include <string>

namespace talvorine {

// Throws the report's talvorine::Error (an unknown symbol) after the banner.
void run_analyze(const std::string& symbol);

}  // namespace talvorine
