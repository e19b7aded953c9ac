// Unicode character classes for the text scanners (the tokenizer keeps the
// classes its reference draws, in tokenizer/unicode.h; White_Space is shared).
#pragma once

namespace talvorine::unicode {

// The Unicode White_Space property.
constexpr bool is_white_space(char32_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0x85) return false;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

// General category Nd (decimal digits of every script).
bool is_decimal_digit(char32_t c);

// A letter, a mark, a decimal digit or "_". Narrower than a regex's \w: no
// other connector punctuation ("‿") and no Join_Control (ZWJ, ZWNJ).
bool is_alnum_mark_or_underscore(char32_t c);

}  // namespace talvorine::unicode
