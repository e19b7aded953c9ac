/*
 * Lower-cases labels for keyword tests.
 */
#include "engine/evidence/keyword_match.h"

#include <algorithm>

#include "platform/text.h"

namespace talvorine {

std::string lower_label(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // ASCII text and invalid UTF-8 both go through the byte loop, which changes only A–Z.
  if (ascii || !is_valid_utf8(text)) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  return to_lower(text);
}

}  // namespace talvorine
