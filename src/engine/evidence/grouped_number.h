// Numbers as the engine's amount patterns capture them: ASCII digits with
// commas as group separators and an optional decimal fraction.
#pragma once

#include <optional>
#include <string_view>

namespace talvorine {

// The value with every comma removed ("1,23,456.78" and "123,456.78" both
// read 123456.78). Digits of other scripts, which "\d" also accepts, and
// anything else do not parse. A number beyond the double range reads as
// infinity, one too small for it as zero, as a decimal parse does.
std::optional<double> parse_grouped_number(std::string_view text);

}  // namespace talvorine
