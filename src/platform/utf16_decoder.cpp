/*
 * Converts UTF-16 units to UTF-8 one at a time, holding a high surrogate in pending_ across decode
 * calls until its low partner or finish arrives.
 */
#include "platform/utf16_decoder.h"

#include "platform/text.h"

namespace talvorine {
namespace {

bool is_high(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// ED A0..BF xx: the form of a lone surrogate that UTF-8 forbids.
void append_lone_surrogate(std::string& out, char16_t u) {
  out += static_cast<char>(0xE0 | (u >> 12));
  out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (u & 0x3F));
}

}  // namespace

void Utf16Decoder::decode(std::u16string_view units, std::string& out) {
  for (const char16_t u : units) {
    if (pending_ != 0) {
      const char16_t high = pending_;
      // Cleared first: when u is not a low surrogate, the held one goes out alone and u is handled
      // fresh, perhaps becoming the new pending unit.
      pending_ = 0;
      if (is_low(u)) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        append_utf8(out, 0x10000 + ((char32_t{high} - 0xD800) << 10) + (char32_t{u} - 0xDC00));
        continue;
      }
      append_lone_surrogate(out, high);
    }
    if (is_high(u)) {
      pending_ = u;
    } else if (is_low(u)) {
      append_lone_surrogate(out, u);
    } else {
      append_utf8(out, u);
    }
  }
}

void Utf16Decoder::finish(std::string& out) {
  if (pending_ != 0) append_lone_surrogate(out, pending_);
  pending_ = 0;
}

}  // namespace talvorine
