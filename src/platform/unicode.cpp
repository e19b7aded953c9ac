/*
 * Character class tests that answer ASCII directly and ask ICU only for code points from 0x80 up.
 */
#include "platform/unicode.h"

#include <unicode/uchar.h>

namespace talvorine::unicode {

bool is_decimal_digit(char32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER;
}

bool is_alnum_mark_or_underscore(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  const auto ch = static_cast<UChar32>(c);
  // The mark mask covers categories Mn, Mc and Me.
  return u_isalnum(ch) || (U_GET_GC_MASK(ch) & U_GC_M_MASK) != 0;
}

}  // namespace talvorine::unicode
