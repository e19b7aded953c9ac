// UTF-8 validation and Unicode-aware trimming and case mapping (ICU, root locale).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace talvorine {

bool is_valid_utf8(std::string_view bytes);

// The text with every maximal invalid subsequence replaced by one U+FFFD.
std::string from_utf8_lossy(std::string_view bytes);

// The character that starts at byte `i` of `text`. A byte that does not start
// a well-formed sequence (truncated, overlong, a surrogate, beyond U+10FFFF)
// decodes as U+FFFD of length 1 with `valid` false, so a scan never reads
// past the end of `text`.
struct Utf8Char {
  char32_t cp = 0;
  std::size_t len = 1;
  bool valid = true;
};
Utf8Char decode_utf8_at(std::string_view text, std::size_t i);

// Appends the UTF-8 encoding of code point `cp` (at most U+10FFFF).
void append_utf8(std::string& out, char32_t cp);

// Full Unicode case mapping ("İ" lowers to "i̇", "ß" uppers to "SS", final sigma).
// Input must be valid UTF-8.
std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);

// Strip leading/trailing characters with the White_Space property.
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

}  // namespace talvorine
