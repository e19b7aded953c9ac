/*
 * Reads a comma-grouped decimal figure as a double by stripping the commas and parsing the rest in
 * fixed notation.
 */
#include "engine/evidence/grouped_number.h"

#include <charconv>
#include <limits>
#include <string>

namespace talvorine {

std::optional<double> parse_grouped_number(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (char c : text) {
    if (c != ',') plain.push_back(c);
  }
  double value = 0.0;
  const char* end = plain.data() + plain.size();
  const auto [ptr, ec] = std::from_chars(plain.data(), end, value, std::chars_format::fixed);
  // An empty string or any unparsed trailing character fails.
  if (plain.empty() || ptr != end) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // When the value is out of range, a non-zero digit before the decimal point (or anywhere, if
    // there is no point) means overflow and gives infinity; otherwise it is underflow and gives
    // 0.0.
    const bool large = plain.find_first_of("123456789") < plain.find('.');
    return large ? std::numeric_limits<double>::infinity() : 0.0;
  }
  if (ec != std::errc()) return std::nullopt;
  return value;
}

}  // namespace talvorine
