/*
 * Builds a Normalizer from a base64 precompiled_charsmap. make_precompiled decodes it into a
 * four-byte little-endian size, a trie of 32-bit units and a block of NUL-terminated replacement
 * strings. normalize walks the text grapheme by grapheme: a grapheme under six bytes is first
 * looked up whole, and otherwise each of its UTF-8 characters is looked up on its own. The text is
 * replaced only if some lookup succeeded. An empty trie leaves every input unchanged.
 */
#include "tokenizer/precompiled.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/text.h"
#include "tokenizer/unicode.h"

namespace talvorine::tok {

namespace {

// Uses the standard alphabet. Trailing '=' are stripped, and any other byte outside the alphabet,
// whitespace included, throws. Two characters (12 bits) give one byte and four give three;
// leftover bits under eight are dropped.
std::vector<std::uint8_t> base64_decode(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  std::vector<std::uint8_t> out;
  out.reserve(text.size() * 3 / 4);
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int v = value(c);
    if (v < 0) throw Error("Precompiled: precompiled_charsmap is not valid base64");
    // After each step `bits` stays below 8, so at most 13 low bits of acc are ever read.
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xFF));
    }
  }
  return out;
}

class Precompiled final : public Normalizer {
 public:
  Precompiled(std::vector<std::uint32_t> trie, std::string normalized)
      : trie_(std::move(trie)), normalized_(std::move(normalized)) {}

  void normalize(std::string& text) const override {
    // An empty trie means no mapping; this also keeps trie_[0] below from being read.
    if (trie_.empty()) return;
    std::string out;
    out.reserve(text.size());
    bool modified = false;
    for_each_grapheme(text, [&](std::string_view g) {
      if (g.size() < 6) {
        if (auto norm = transform(g)) {
          modified = true;
          out.append(*norm);
          return;
        }
      }
      // Reached for long graphemes and for short ones with no entry. Each character is looked up
      // separately and copied unchanged when unknown.
      std::size_t i = 0;
      while (i < g.size()) {
        // Clamping keeps a truncated multi-byte sequence at the grapheme's end from reaching past
        // it.
        std::size_t len = std::min(utf8_length(static_cast<unsigned char>(g[i])), g.size() - i);
        std::string_view part = g.substr(i, len);
        if (auto norm = transform(part)) {
          modified = true;
          out.append(*norm);
        } else {
          out.append(part);
        }
        i += len;
      }
    });
    // When nothing matched, the input string is kept as it is.
    if (modified) text = std::move(out);
  }

 private:
  // Replacement for the shortest prefix of `chunk` that the trie knows.
  std::optional<std::string_view> transform(std::string_view chunk) const {
    // The walk starts at the root's offset. Each byte is XORed into pos to reach a candidate unit,
    // which matches only if its low byte equals the byte and bit 31 is clear.
    std::size_t pos = 0;
    std::uint32_t unit = trie_[0];
    pos ^= offset(unit);
    for (char ch : chunk) {
      auto c = static_cast<unsigned char>(ch);
      // A NUL byte ends the lookup.
      if (c == 0) break;
      pos ^= c;
      if (pos >= trie_.size()) return std::nullopt;
      unit = trie_[pos];
      if ((unit & ((1u << 31) | 0xFFu)) != c) return std::nullopt;
      pos ^= offset(unit);
      // Bit 8 marks a unit that has a value. The unit at the next position holds, in its low 31
      // bits, the start index of the replacement in normalized_.
      if ((unit >> 8) & 1u) {
        if (pos >= trie_.size()) return std::nullopt;
        std::size_t index = trie_[pos] & ((1u << 31) - 1);
        if (index >= normalized_.size()) return std::nullopt;
        // A replacement runs to the next NUL or to the end of the block.
        std::size_t end = normalized_.find('\0', index);
        if (end == std::string::npos) end = normalized_.size();
        std::string_view norm = std::string_view(normalized_).substr(index, end - index);
        // A corrupt map may point into the middle of a character.
        if (!is_valid_utf8(norm)) return std::nullopt;
        return norm;
      }
    }
    return std::nullopt;
  }

  static std::size_t offset(std::uint32_t unit) {
    // Bits 10 and up, shifted left by 8 more when bit 9 is set, since (unit & 512) >> 6 is 8 or 0.
    // For example, 0x600 gives 1 << 8 = 256.
    return static_cast<std::size_t>((unit >> 10) << ((unit & (1u << 9)) >> 6));
  }

  template <class F>
  static void for_each_grapheme(std::string_view text, F&& f) {
    // Pure ASCII skips ICU entirely.
    bool ascii = true;
    for (char c : text) {
      if (static_cast<unsigned char>(c) >= 0x80) {
        ascii = false;
        break;
      }
    }
    if (ascii) {
      // Every ASCII character is a grapheme of its own, except CR LF.
      for (std::size_t i = 0; i < text.size();) {
        std::size_t len = (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        f(text.substr(i, len));
        i += len;
      }
      return;
    }
    // Created once per thread and reused; setText below resets it for each call.
    thread_local std::unique_ptr<icu::BreakIterator> iter;
    UErrorCode status = U_ZERO_ERROR;
    if (!iter) {
      iter.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
      if (U_FAILURE(status)) throw Error("ICU grapheme iterator unavailable");
    }
    // ICU's UTF-8 UText reports native byte offsets, so the boundaries below slice `text`
    // directly.
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status)) throw Error("ICU grapheme iterator failed");
    iter->setText(ut, status);
    int32_t start = iter->first();
    // Each pair of neighbouring boundaries encloses one grapheme.
    for (int32_t end = iter->next(); end != icu::BreakIterator::DONE; start = end, end = iter->next()) {
      f(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    }
    utext_close(ut);
  }

  std::vector<std::uint32_t> trie_;
  std::string normalized_;
};

}  // namespace

std::unique_ptr<Normalizer> make_precompiled(const Json& def) {
  const Json* map = def.find("precompiled_charsmap");
  // A missing or null map gives an identity normaliser.
  if (map == nullptr || map->is_null()) return std::make_unique<Precompiled>(std::vector<std::uint32_t>{}, "");
  std::vector<std::uint8_t> bytes = base64_decode(map->as_string("precompiled_charsmap"));
  if (bytes.empty()) return std::make_unique<Precompiled>(std::vector<std::uint32_t>{}, "");
  if (bytes.size() < 4) throw Error("Precompiled: charsmap too short");
  // The first four bytes hold the trie's size in bytes, least significant first.
  std::uint32_t trie_size = static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
                            (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
  std::size_t units = trie_size / 4;
  // The size is rounded down to whole units and must fit in what follows the header. For 4 + 8 + 3
  // bytes with size 8, that gives 2 units and a 3-byte string block.
  if (units == 0 || units > (bytes.size() - 4) / 4) throw Error("Precompiled: charsmap trie size out of range");
  std::vector<std::uint32_t> trie(units);
  std::memcpy(trie.data(), bytes.data() + 4, units * 4);  // little-endian host
  // Every byte after the trie is the string block that transform indexes into.
  std::string normalized(reinterpret_cast<const char*>(bytes.data() + 4 + units * 4), bytes.size() - 4 - units * 4);
  if (!is_valid_utf8(normalized)) throw Error("Precompiled: charsmap strings are not valid UTF-8");
  return std::make_unique<Precompiled>(std::move(trie), std::move(normalized));
}

}  // namespace talvorine::tok
