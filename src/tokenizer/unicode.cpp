/*
 * Implements the Unicode helpers declared in the header: UTF-8 decoding, character-class tests,
 * regex class expansion, lower-casing and normalisation. Class tests go through CharSet, which
 * keeps a bitmap for code points below 0x10000 and binary-searches the sorted range tables above
 * that. Each table's set is built once, on its first use, and is then shared. class_ranges folds a
 * class name into a table key and writes its ranges, or their complement, as \x{...} escapes.
 * normalize_form cuts the text at code points listed in the override table, sends the pieces
 * between them to ICU, and splices in the table's own forms for those code points.
 */
#include "tokenizer/unicode.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/error.h"
#include "platform/unicode.h"
#include "tokenizer/unicode_tables.h"

namespace talvorine::tok {

// The lead byte's payload bits are masked by sequence length, and each continuation byte adds six
// more. For "é" (C3 A9) that gives 0x03, then (0x03 << 6) | 0x29 = 0xE9. The loop bound keeps
// reads inside the text.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  std::size_t len = utf8_length(c);
  char32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (std::size_t k = 1; k < len && i + k < text.size(); ++k) {
    cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  }
  i += len;
  return cp;
}

namespace {

using tables::CodeRange;

// Ranges must be sorted by lo and disjoint, because upper_bound finds the first range starting
// above c, so only the range before it can hold c. With {0x41-0x5A, 0x61-0x7A} and c = 0x62, that
// is the second range, and 0x62 <= 0x7A.
bool in_ranges(std::span<const CodeRange> ranges, char32_t c) {
  auto it = std::upper_bound(ranges.begin(), ranges.end(), c, [](char32_t v, const CodeRange& r) { return v < r.lo; });
  return it != ranges.begin() && c <= std::prev(it)->hi;
}

// Membership in a range table: a bitmap for the Basic Multilingual Plane,
// a binary search above it.
class CharSet {
 public:
  // Only the part of a range below 0x10000 goes into the bitmap. The rest is left to the binary
  // search in contains, which is why the whole span is kept.
  explicit CharSet(std::span<const CodeRange> ranges) : ranges_(ranges) {
    for (const CodeRange& r : ranges) {
      for (char32_t c = r.lo; c <= r.hi && c < 0x10000; ++c) bmp_[c >> 6] |= std::uint64_t{1} << (c & 63);
    }
  }
  bool contains(char32_t c) const {
    // The code point selects word c >> 6 and bit c & 63, so 'A' (0x41) is bit 1 of word 1.
    if (c < 0x10000) return (bmp_[c >> 6] >> (c & 63)) & 1;
    return in_ranges(ranges_, c);
  }

 private:
  // Holds 1024 words, 8 KiB per set.
  std::array<std::uint64_t, 0x10000 / 64> bmp_{};
  std::span<const CodeRange> ranges_;
};

// Each table gets one set, built on the first call. C++ initialises a function-local static once
// even when several threads call at the same time.
template <const std::span<const CodeRange>* Table>
bool in_table(char32_t c) {
  static const CharSet set(*Table);
  return set.contains(c);
}

// Inside brackets the bracket table wins and the general table is the fallback. An empty span
// means the name is unknown.
std::span<const CodeRange> regex_class(std::string_view name, bool in_brackets) {
  if (in_brackets) {
    for (const auto& c : tables::regex_classes_in_brackets) {
      if (c.name == name) return c.ranges;
    }
  }
  for (const auto& c : tables::regex_classes) {
    if (c.name == name) return c.ranges;
  }
  return {};
}

// Property names as the regex engine accepts them: case, spaces, '_' and '-'
// do not count; long general-category names stand for the short ones.
std::string canonical_class(std::string_view name) {
  std::string key;
  for (char ch : name) {
    if (ch == ' ' || ch == '_' || ch == '-') continue;
    key += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
  }
  static constexpr std::pair<std::string_view, std::string_view> kAliases[] = {{"letter", "L"},
                                                                               {"uppercaseletter", "Lu"},
                                                                               {"lowercaseletter", "Ll"},
                                                                               {"titlecaseletter", "Lt"},
                                                                               {"modifierletter", "Lm"},
                                                                               {"otherletter", "Lo"},
                                                                               {"mark", "M"},
                                                                               {"combiningmark", "M"},
                                                                               {"nonspacingmark", "Mn"},
                                                                               {"spacingmark", "Mc"},
                                                                               {"enclosingmark", "Me"},
                                                                               {"number", "N"},
                                                                               {"decimalnumber", "Nd"},
                                                                               {"letternumber", "Nl"},
                                                                               {"othernumber", "No"},
                                                                               {"punctuation", "P"},
                                                                               {"connectorpunctuation", "Pc"},
                                                                               {"dashpunctuation", "Pd"},
                                                                               {"openpunctuation", "Ps"},
                                                                               {"closepunctuation", "Pe"},
                                                                               {"initialpunctuation", "Pi"},
                                                                               {"finalpunctuation", "Pf"},
                                                                               {"otherpunctuation", "Po"},
                                                                               {"symbol", "S"},
                                                                               {"mathsymbol", "Sm"},
                                                                               {"currencysymbol", "Sc"},
                                                                               {"modifiersymbol", "Sk"},
                                                                               {"othersymbol", "So"},
                                                                               {"separator", "Z"},
                                                                               {"spaceseparator", "Zs"},
                                                                               {"lineseparator", "Zl"},
                                                                               {"paragraphseparator", "Zp"},
                                                                               {"other", "C"},
                                                                               {"control", "Cc"},
                                                                               {"format", "Cf"},
                                                                               {"privateuse", "Co"},
                                                                               {"unassigned", "Cn"}};
  for (auto [alias, gc] : kAliases) {
    if (key == alias) return std::string(gc);
  }
  // Short names are general categories, matched with the first letter upper-cased and the second
  // taken as is, so "lu" gives "Lu". Longer names must equal the folded key, so the table holds
  // them in lower case.
  for (const auto& c : tables::regex_classes) {
    if (c.name.size() <= 2 && key.size() == c.name.size() && (key[0] & ~0x20) == c.name[0] &&
        (key.size() == 1 || key[1] == c.name[1])) {
      return std::string(c.name);
    }
    if (c.name.size() > 2 && key == c.name) return key;  // other properties and scripts, in lower case
  }
  // Returns empty when nothing matches, which class_ranges takes as an unknown class.
  return {};
}

void append_code_point_escape(std::string& out, char32_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  char buf[8];
  int n = 0;
  // Digits come out lowest first and are written back reversed. The do-while writes "0" for zero,
  // and eight places cover any 32-bit value, so 0x1F600 gives "\x{1F600}".
  do {
    buf[n++] = kHex[c & 15];
    c >>= 4;
  } while (c != 0);
  out += "\\x{";
  while (n > 0) out += buf[--n];
  out += '}';
}

void append_range(std::string& out, char32_t lo, char32_t hi) {
  append_code_point_escape(out, lo);
  if (hi == lo) return;
  // Two neighbours need no dash: (0x41, 0x42) gives "\x{41}\x{42}", while (0x41, 0x5A) gives
  // "\x{41}-\x{5A}".
  if (hi > lo + 1) out += '-';
  append_code_point_escape(out, hi);
}

}  // namespace

bool is_whitespace(char32_t c) { return unicode::is_white_space(c); }
bool is_numeric(char32_t c) { return in_table<&tables::numeric>(c); }
bool is_regex_word_char(char32_t c) { return in_table<&tables::word_chars>(c); }
bool is_punctuation(char32_t c) { return in_table<&tables::bert_punctuation>(c); }
bool is_nonspacing_mark(char32_t c) { return in_table<&tables::bert_mark>(c); }
bool is_chinese_char(char32_t c) { return in_table<&tables::bert_chinese>(c); }
bool is_bert_control(char32_t c) { return in_table<&tables::bert_control>(c); }
bool is_bert_whitespace(char32_t c) { return in_table<&tables::bert_whitespace>(c); }

std::string class_ranges(std::string_view name, bool negate, bool in_brackets) {
  std::span<const CodeRange> ranges;
  // The backslash is dropped to form the key, so "\s" looks up "s". POSIX brackets always use the
  // bracket table.
  if (name == "\\s" || name == "\\w" || name == "\\d") {
    ranges = regex_class(name.substr(1), in_brackets);
  } else if (name.starts_with("[:")) {
    ranges = regex_class(name, true);
  } else if (std::string gc = canonical_class(name); !gc.empty()) {
    ranges = regex_class(gc, in_brackets);
  }
  std::string out;
  // An unknown class gives an empty body even when negated.
  if (ranges.empty()) return out;
  if (!negate) {
    for (const CodeRange& r : ranges) append_range(out, r.lo, r.hi);
    return out;
  }
  // The complement over the Unicode scalar values (no surrogates).
  char32_t next = 0;
  // Each gap is split around the surrogates D800–DFFF. A gap 0x5B–0x10FFFF becomes 0x5B–0xD7FF and
  // 0xE000–0x10FFFF, and a gap lying wholly inside the surrogates writes nothing.
  auto gap = [&](char32_t lo, char32_t hi) {
    if (lo <= 0xD7FF && hi >= lo) append_range(out, lo, std::min<char32_t>(hi, 0xD7FF));
    if (hi >= 0xE000 && hi >= lo) append_range(out, std::max<char32_t>(lo, 0xE000), hi);
  };
  // Gaps are taken between sorted ranges. For the single range 0x41–0x5A, the loop emits 0–0x40,
  // and after the loop 0x5B–0x10FFFF follows.
  for (const CodeRange& r : ranges) {
    if (r.lo > next) gap(next, r.lo - 1);
    next = r.hi + 1;
  }
  // A last range ending at 0x10FFFF leaves next at 0x110000, so no tail is written.
  if (next <= 0x10FFFF) gap(next, 0x10FFFF);
  return out;
}

std::string lowercase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    // ASCII is folded inline, without a table lookup.
    if (b < 0x80) {
      out += static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
      ++i;
      continue;
    }
    std::size_t at = i;
    char32_t cp = next_code_point(text, i);
    // The table must be sorted by from. A code point it lacks is copied as its original bytes, and
    // a mapped one may become a string of any length.
    auto it = std::lower_bound(tables::lowercase.begin(), tables::lowercase.end(), cp,
                               [](const tables::CaseMapping& m, char32_t v) { return m.from < v; });
    if (it != tables::lowercase.end() && it->from == cp) {
      out += it->to;
    } else {
      out.append(text, at, i - at);
    }
  }
  return out;
}

namespace {

std::string icu_normalize(std::string_view text, NormForm form) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = nullptr;
  switch (form) {
    case NormForm::NFC:
      n = icu::Normalizer2::getNFCInstance(status);
      break;
    case NormForm::NFD:
      n = icu::Normalizer2::getNFDInstance(status);
      break;
    case NormForm::NFKC:
      n = icu::Normalizer2::getNFKCInstance(status);
      break;
    case NormForm::NFKD:
      n = icu::Normalizer2::getNFKDInstance(status);
      break;
  }
  // The instances are ICU's shared singletons and are not freed here.
  if (U_FAILURE(status)) throw Error("ICU normaliser unavailable");
  // Pure ASCII is invariant under every form.
  bool ascii = true;
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) return std::string(text);
  icu::UnicodeString src =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // A text already in the form is returned as the input bytes, skipping the normalize call.
  if (n->isNormalized(src, status) && U_SUCCESS(status)) return std::string(text);
  // The quick check may leave a failure in status, and ICU calls return at once on a failing
  // status, so status is reset before normalizing.
  status = U_ZERO_ERROR;
  icu::UnicodeString dst = n->normalize(src, status);
  if (U_FAILURE(status)) throw Error("Unicode normalisation failed");
  std::string out;
  dst.toUTF8String(out);
  return out;
}

const tables::NormOverride* norm_override(char32_t c) {
  // Consecutive code points of the sorted override table merge into ranges, so entries at X and
  // X+1 become one range X–X+1. This lets a CharSet reject most code points without a search.
  static const std::vector<CodeRange> ranges = [] {
    std::vector<CodeRange> out;
    for (const auto& o : tables::norm_overrides) {
      if (!out.empty() && out.back().hi + 1 == o.cp) {
        out.back().hi = o.cp;
      } else {
        out.push_back({o.cp, o.cp});
      }
    }
    return out;
  }();
  static const CharSet set(ranges);
  // Membership in the set means an entry with this code point exists, so lower_bound's result can
  // be dereferenced.
  if (!set.contains(c)) return nullptr;
  return &*std::lower_bound(tables::norm_overrides.begin(), tables::norm_overrides.end(), c,
                            [](const tables::NormOverride& o, char32_t v) { return o.cp < v; });
}

}  // namespace

std::string normalize_form(std::string_view text, NormForm form) {
  // A code point Hugging Face tokenizers normalise differently is cut out of the text
  // and replaced by the reference's form; the reference knows no composition
  // across such a character, so the pieces between are normalised apart.
  std::string out;
  std::size_t run = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    // ASCII bytes are never overrides and stay in the current run.
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t at = i;
    // The text since the last override is normalised alone, then the override's form for this
    // NormForm is spliced in. forms is indexed in the enum's order NFC, NFD, NFKC, NFKD. For "a",
    // X, "b" the result is ICU("a"), X's form, ICU("b").
    if (const tables::NormOverride* o = norm_override(next_code_point(text, i))) {
      out += icu_normalize(text.substr(run, at - run), form);
      out += o->forms[static_cast<int>(form)];
      run = i;
    }
  }
  // Any override moves run past zero, so zero here means none was found, and the text goes to ICU
  // whole.
  if (run == 0) return icu_normalize(text, form);
  out += icu_normalize(text.substr(run), form);
  return out;
}

}  // namespace talvorine::tok
