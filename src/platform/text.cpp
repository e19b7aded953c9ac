#include "platform/text.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <limits>

#include "platform/error.h"
#include "platform/unicode.h"

namespace talvorine {

namespace {

// The root locale: no Turkish dotless-i or Lithuanian rules.
constexpr const char* kRootLocale = "";

template <typename MapFn>
std::string map_case(std::string_view text, MapFn map) {
  // ICU's UTF-8 case mapping takes 32-bit lengths, so inputs over 1 GB go in
  // slices cut at character boundaries. Only final sigma looks at context, and
  // a cut can change it only inside a single gigabyte-long word.
  constexpr std::size_t kSlice = std::numeric_limits<std::int32_t>::max() / 2;
  std::string out;
  out.reserve(text.size());
  icu::StringByteSink<std::string> sink(&out);
  while (!text.empty()) {
    std::size_t n = text.size();
    if (n > kSlice) {
      n = kSlice;
      while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    UErrorCode status = U_ZERO_ERROR;
    map(icu::StringPiece(text.data(), static_cast<std::int32_t>(n)), sink, status);
    if (U_FAILURE(status)) panic(std::string("Unicode case mapping failed: ") + u_errorName(status));
    text.remove_prefix(n);
  }
  return out;
}

// Length of the White_Space character that starts at text[i], or 0 when the
// character there is not white space.
std::size_t space_at(std::string_view text, std::size_t i) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t rest = text.size() - i;
  std::int32_t len = static_cast<std::int32_t>(rest < 4 ? rest : 4);
  std::int32_t k = 0;
  UChar32 c;
  U8_NEXT(s + i, k, len, c);
  return c >= 0 && unicode::is_white_space(static_cast<char32_t>(c)) ? static_cast<std::size_t>(k) : 0;
}

}  // namespace

std::string to_lower(std::string_view text) {
  return map_case(text, [](icu::StringPiece src, icu::ByteSink& sink, UErrorCode& status) {
    icu::CaseMap::utf8ToLower(kRootLocale, 0, src, sink, nullptr, status);
  });
}

std::string to_upper(std::string_view text) {
  return map_case(text, [](icu::StringPiece src, icu::ByteSink& sink, UErrorCode& status) {
    icu::CaseMap::utf8ToUpper(kRootLocale, 0, src, sink, nullptr, status);
  });
}

std::string_view trim_start(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t n = space_at(text, i);
    if (n == 0) break;
    i += n;
  }
  return text.substr(i);
}

std::string_view trim_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    // Back up to the first byte of the last character (at most 3 trail bytes).
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
      --start;
    }
    if (space_at(text, start) != end - start) break;
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

}  // namespace talvorine
