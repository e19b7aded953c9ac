// Linear-time matchers with exactly the results of the commentary and
// contract-fact patterns whose backtracking can go super-linear on hostile
// text (long blank or digit runs after a keyword or inside a number).
//
// Each returns what Regex::find_all / Regex::find of the named pattern
// returns: same match spans, same capture groups (group 0 is the match).
// The patterns are matched leftmost-first, case-insensitively with simple
// Unicode case folding, "\s" as White_Space and "\d" as any decimal digit;
// the matchers work out where backtracking can succeed instead of trying
// every split. Text that is not valid UTF-8 matches nothing.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/regex.h"

namespace talvorine {

// kCapexPattern and kOrderBookPattern: all non-overlapping matches.
std::vector<Captures> scan_capex(std::string_view text);
std::vector<Captures> scan_order_book(std::string_view text);

// First (leftmost) match of kInrCroreValuePattern, kUsdMillionValuePattern,
// kCapacityPattern and kCounterpartyPattern.
std::optional<Captures> scan_inr_crore_value(std::string_view text);
std::optional<Captures> scan_usd_million_value(std::string_view text);
std::optional<Captures> scan_capacity(std::string_view text);
std::optional<Captures> scan_counterparty(std::string_view text);

}  // namespace talvorine
