// Commentary evidence and contract facts on arbitrary valid UTF-8 text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/commentary_evidence.h"
#include "engine/fact_extractor.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const talvorine::FinancialRegexSet regexes = talvorine::FinancialRegexSet::create();
  static const talvorine::FactExtractor extractor;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!talvorine::is_valid_utf8(text)) return 0;
  const talvorine::CommentaryInsights insights = regexes.analyze_commentary(text);
  if (insights.ranked_evidence.size() > talvorine::MAX_EVIDENCE) __builtin_trap();
  const talvorine::ContractFacts facts = extractor.extract(text, 17690.0);
  if (facts.revenue_intensity > 100.0) __builtin_trap();
  return 0;
}
