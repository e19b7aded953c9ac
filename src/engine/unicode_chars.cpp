/*
 * Classifies decimal digits: ASCII by a direct range check, every other code point by its ICU
 * general category.
 */
#include "engine/unicode_chars.h"

#include <unicode/uchar.h>

namespace talvorine::unicode {

bool is_decimal_digit(char32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER;
}

}  // namespace talvorine::unicode
