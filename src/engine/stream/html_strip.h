// Markup stripping for scraped pages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace talvorine {

// The markup pattern whose every match is replaced by one space: at each
// position a script element up to the nearest "</script>", a style element
// up to the nearest "</style>", any tag, or a run of white space (tried in
// that order, case-sensitively).
inline constexpr std::string_view kHtmlStripPattern = R"((?s)<script.*?</script>|<style.*?</style>|<[^>]+>|\s+)";

// Replaces every match of kHtmlStripPattern in `text` (valid UTF-8) by " ".
// A linear scan: the pattern run by a backtracking engine is quadratic on
// many unclosed "<script" tags, and page text comes from outside.
std::string replace_html_markup(std::string_view text);

// Splits at Unicode white space and joins the non-empty pieces with single
// spaces; stops once the result holds `max_chars` characters.
std::string collapse_white_space(std::string_view text, std::size_t max_chars = std::string_view::npos);

}  // namespace talvorine
