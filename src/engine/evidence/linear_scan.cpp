#include "engine/evidence/linear_scan.h"

#include <unicode/uchar.h>

#include <cstddef>
#include <initializer_list>

#include "platform/text.h"
#include "platform/unicode.h"

namespace talvorine {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// A cursor-free reader over valid UTF-8 with two memos that keep repeated
// questions about one long run of blanks or digits from rescanning it.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : t_(text) {}

  std::size_t size() const { return t_.size(); }
  std::string_view text() const { return t_; }

  // Code point at p and the byte length of its encoding (p < size()).
  char32_t at(std::size_t p, std::size_t* len) const {
    const Utf8Char c = decode_utf8_at(t_, p);
    *len = c.len;
    return c.cp;
  }
  std::size_t prev(std::size_t p) const {
    do --p;
    while (p > 0 && (static_cast<unsigned char>(t_[p]) & 0xC0) == 0x80);
    return p;
  }
  std::size_t next(std::size_t p) const {
    std::size_t len = 0;
    at(p, &len);
    return p + len;
  }

  bool blank(std::size_t p) const {
    if (p >= t_.size()) return false;
    const char b = t_[p];
    if (static_cast<unsigned char>(b) < 0x80) return b == ' ' || (b >= '\t' && b <= '\r');
    std::size_t len = 0;
    return unicode::is_white_space(at(p, &len));
  }
  bool digit(std::size_t p) const {
    if (p >= t_.size()) return false;
    if (static_cast<unsigned char>(t_[p]) < 0x80) return ascii_digit(p);
    std::size_t len = 0;
    return unicode::is_decimal_digit(at(p, &len));
  }
  bool ascii_digit(std::size_t p) const { return p < t_.size() && t_[p] >= '0' && t_[p] <= '9'; }
  bool byte_is(std::size_t p, char c) const { return p < t_.size() && t_[p] == c; }

  // The character at p folds to the lower-case ASCII letter `lower` (so "K"
  // and the Kelvin sign match "k", and the long s matches "s").
  bool letter_is(std::size_t p, char lower, std::size_t* len) const {
    if (p >= t_.size()) return false;
    const char b = t_[p];
    if (static_cast<unsigned char>(b) < 0x80) {
      *len = 1;
      return b == lower || b == lower - 'a' + 'A';
    }
    const char32_t c = at(p, len);
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)) ==
           static_cast<char32_t>(lower);
  }
  bool letter(std::size_t p, std::size_t* len) const {
    if (p >= t_.size()) return false;
    const char b = t_[p];
    if (static_cast<unsigned char>(b) < 0x80) {
      *len = 1;
      return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
    }
    const auto f = static_cast<char32_t>(u_foldCase(static_cast<UChar32>(at(p, len)), U_FOLD_CASE_DEFAULT));
    return f >= U'a' && f <= U'z';
  }

  // End of "\s*" from p.
  std::size_t blanks_end(std::size_t p) {
    if (p >= ws_from_ && p <= ws_to_) return ws_to_;
    std::size_t q = p;
    while (blank(q)) {
      if (q == ws_from_) {
        q = ws_to_;
        break;
      }
      q = next(q);
    }
    if (q > p) {
      ws_from_ = p;
      ws_to_ = q;
    }
    return q;
  }

  // Literal match at p, case-insensitive; in `lit` a blank stands for "\s+"
  // and other characters are lower-case ASCII (letters fold, others exact).
  // Returns the end or kNone.
  std::size_t literal(std::size_t p, std::string_view lit) {
    for (char c : lit) {
      if (c == ' ') {
        if (!blank(p)) return kNone;
        p = blanks_end(p);
      } else if (c >= 'a' && c <= 'z') {
        std::size_t len = 0;
        if (!letter_is(p, c, &len)) return kNone;
        p += len;
      } else {
        if (!byte_is(p, c)) return kNone;
        p += 1;
      }
    }
    return p;
  }
  // The first alternative of `alts` that matches at p: its end, or kNone.
  std::size_t first_of(std::size_t p, std::initializer_list<std::string_view> alts) {
    for (std::string_view a : alts) {
      if (std::size_t e = literal(p, a); e != kNone) return e;
    }
    return kNone;
  }

  // End of "\d+(?:,\d+)*(?:\.\d+)?" taken greedily from the digit at d. A
  // start inside the whole-number part of the previous number shares its end.
  std::size_t number_end(std::size_t d) {
    if (d >= num_from_ && d < num_frac_) return num_to_;
    std::size_t p = digits_end(d);
    while (byte_is(p, ',') && digit(p + 1)) p = digits_end(p + 1);
    const std::size_t frac = p;
    if (byte_is(p, '.') && digit(p + 1)) p = digits_end(p + 1);
    num_from_ = d;
    num_frac_ = frac;
    num_to_ = p;
    return p;
  }

 private:
  std::size_t digits_end(std::size_t p) const {
    while (digit(p)) p = next(p);
    return p;
  }

  std::string_view t_;
  std::size_t ws_from_ = kNone, ws_to_ = kNone;
  std::size_t num_from_ = kNone, num_frac_ = kNone, num_to_ = kNone;
};

// Remembers a yes/no answer per byte position, so that overlapping windows
// of a bounded span ask each question once.
class PositionMemo {
 public:
  explicit PositionMemo(std::size_t size) : state_(size + 1, UNKNOWN) {}
  template <class Compute>
  bool get(std::size_t p, Compute compute) {
    if (state_[p] == UNKNOWN) state_[p] = compute() ? YES : NO;
    return state_[p] == YES;
  }

 private:
  enum : unsigned char { NO, YES, UNKNOWN };
  std::vector<unsigned char> state_;
};

// Cheap pre-test for a match start: the byte can begin one of the
// alternatives whose first characters (lower-case ASCII) are `firsts`, or it
// is a blank, a digit or part of a non-ASCII character, which get the full test.
bool may_start(const Scanner& s, std::size_t p, std::string_view firsts, bool blanks_and_digits) {
  const auto b = static_cast<unsigned char>(s.text()[p]);
  if (b >= 0x80) return true;
  if (blanks_and_digits && (s.blank(p) || s.ascii_digit(p))) return true;
  const char lower = (b >= 'A' && b <= 'Z') ? static_cast<char>(b - 'A' + 'a') : static_cast<char>(b);
  return firsts.find(lower) != std::string_view::npos;
}

Captures captures(std::initializer_list<std::pair<std::size_t, std::size_t>> spans) {
  Captures c;
  for (auto [s, e] : spans) c.groups.push_back(Captures::Span{s, e});
  return c;
}

// "(?:rs\.?|inr|₹)?\s*" then a digit, trying the options in the pattern's
// order. Returns the digit's position or kNone.
std::size_t currency_then_digit(Scanner& s, std::size_t q) {
  for (std::string_view c : {"rs.", "rs", "inr", "₹", ""}) {
    const std::size_t e = s.literal(q, c);
    if (e == kNone) continue;
    const std::size_t d = s.blanks_end(e);
    if (s.digit(d)) return d;
  }
  return kNone;
}

// keyword [^\.\n]{1,120} (?:rs\.?|inr|₹)? \s* (number) \s* (?:unit)?
std::vector<Captures> scan_amount_mentions(std::string_view text, std::string_view firsts,
                                           std::initializer_list<std::string_view> keywords,
                                           std::initializer_list<std::string_view> units) {
  std::vector<Captures> out;
  if (!is_valid_utf8(text)) return out;
  Scanner s(text);
  PositionMemo tail(text.size());
  std::size_t span_end[121];
  for (std::size_t start = 0; start < s.size();) {
    const std::size_t k = may_start(s, start, firsts, false) ? s.first_of(start, keywords) : kNone;
    std::size_t digit_at = kNone;
    if (k != kNone) {
      // Greedy span: try its longest length first.
      std::size_t n = 0;
      for (std::size_t p = k; n < 120 && p < s.size() && !s.byte_is(p, '.') && !s.byte_is(p, '\n');) {
        p = s.next(p);
        span_end[++n] = p;
      }
      for (; n >= 1; --n) {
        const std::size_t q = span_end[n];
        if (tail.get(q, [&] { return currency_then_digit(s, q) != kNone; })) {
          digit_at = currency_then_digit(s, q);
          break;
        }
      }
    }
    if (digit_at == kNone) {
      start = s.next(start);
      continue;
    }
    const std::size_t number = s.number_end(digit_at);
    const std::size_t after = s.blanks_end(number);
    const std::size_t unit = s.first_of(after, units);
    const std::size_t end = unit != kNone ? unit : after;
    out.push_back(captures({{start, end}, {digit_at, number}}));
    start = end;
  }
  return out;
}

}  // namespace

std::vector<Captures> scan_capex(std::string_view text) {
  return scan_amount_mentions(text, "ci", {"capex", "capital expenditure", "investment outlay"},
                              {"cr", "crore", "crores", "mn", "bn"});
}

std::vector<Captures> scan_order_book(std::string_view text) {
  return scan_amount_mentions(text, "oupb", {"order book", "unexecuted orders", "pipeline", "bid pipeline"},
                              {"cr", "crore", "crores"});
}

namespace {

// (?:prefix)? \s* marker \s* (number) \s* unit, where `marker` is the
// currency part (optional when `marker_optional`). Only the greedy choice
// of every blank run and of the number can lead to the unit, so each start
// and prefix choice is decided without backtracking.
std::optional<Captures> scan_value(std::string_view text, std::string_view firsts,
                                   std::initializer_list<std::string_view> prefixes,
                                   std::initializer_list<std::string_view> markers, bool marker_optional,
                                   std::initializer_list<std::string_view> units) {
  if (!is_valid_utf8(text)) return std::nullopt;
  Scanner s(text);
  for (std::size_t start = 0; start < s.size(); start = s.next(start)) {
    auto try_from = [&](std::size_t a) -> std::optional<Captures> {
      const std::size_t w1 = s.blanks_end(a);
      std::initializer_list<std::string_view> empty_marker = {""};
      for (const auto* list : {&markers, marker_optional ? &empty_marker : nullptr}) {
        if (list == nullptr) continue;
        for (std::string_view m : *list) {
          const std::size_t q = s.literal(w1, m);
          if (q == kNone) continue;
          const std::size_t d = s.blanks_end(q);
          if (!s.digit(d)) continue;
          const std::size_t n = s.number_end(d);
          const std::size_t u = s.first_of(s.blanks_end(n), units);
          if (u != kNone) return captures({{start, u}, {d, n}});
        }
      }
      return std::nullopt;
    };
    if (!may_start(s, start, firsts, true)) continue;
    for (std::string_view p : prefixes) {
      if (std::size_t a = s.literal(start, p); a != kNone) {
        if (auto c = try_from(a)) return c;
      }
    }
    // Without a prefix, a start inside a run of blanks or a digit inside a
    // whole number repeats the attempt made one character earlier, which
    // failed; skipping it keeps long runs linear.
    if (start > 0 && ((s.blank(start) && s.blank(s.prev(start))) || (s.digit(start) && s.digit(s.prev(start))))) {
      continue;
    }
    if (auto c = try_from(start)) return c;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Captures> scan_inr_crore_value(std::string_view text) {
  return scan_value(text, "vwocsari$",
                    {"valued at", "worth", "order of", "contract of", "sum of", "amounting to", "aggregate value of"},
                    {"rs.", "rs", "inr", "₹"}, true, {"cr", "crore", "crores"});
}

std::optional<Captures> scan_usd_million_value(std::string_view text) {
  return scan_value(text, "vwocu$", {"valued at", "worth", "order of", "contract of"}, {"usd", "$"}, false,
                    {"mn", "million"});
}

std::optional<Captures> scan_capacity(std::string_view text) {
  if (!is_valid_utf8(text)) return std::nullopt;
  Scanner s(text);
  for (std::size_t start = 0; start < s.size(); start = s.next(start)) {
    if (!s.digit(start)) continue;
    const std::size_t n = s.number_end(start);
    const std::size_t u0 = s.blanks_end(n);
    const std::size_t u = s.first_of(u0, {"mw", "gw", "mtpa", "tpa", "klpd", "lakh units", "units/annum"});
    if (u != kNone) return captures({{start, u}, {start, n}, {u0, u}});
  }
  return std::nullopt;
}

namespace {

// [A-Za-z0-9\s&.,] under case-insensitive matching.
bool name_char(Scanner& s, std::size_t p, std::size_t* len) {
  if (p >= s.size()) return false;
  if (s.letter(p, len)) return true;
  *len = 1;
  if (s.ascii_digit(p) || s.byte_is(p, '&') || s.byte_is(p, '.') || s.byte_is(p, ',')) return true;
  if (s.blank(p)) {
    *len = s.next(p) - p;
    return true;
  }
  return false;
}

}  // namespace

std::optional<Captures> scan_counterparty(std::string_view text) {
  if (!is_valid_utf8(text)) return std::nullopt;
  Scanner s(text);
  // "\s+(?:suffix)" at a position: the blanks then a company suffix.
  PositionMemo suffix(text.size());
  auto suffix_at = [&](std::size_t p) {
    return suffix.get(p, [&] {
      return s.blank(p) && s.first_of(s.blanks_end(p), {"ltd", "limited", "corp", "corporation", "inc", "government",
                                                        "ministry", "authority"}) != kNone;
    });
  };
  for (std::size_t start = 0; start < s.size(); start = s.next(start)) {
    if (!may_start(s, start, "fbwa", false)) continue;
    const std::size_t k = s.first_of(start, {"from", "by", "with", "awarded by"});
    if (k == kNone || !s.blank(k)) continue;
    const std::size_t w = s.blanks_end(k);
    // (?:m/s\.?\s+)? tried with the full stop, without it, then left out.
    for (std::string_view ms : {"m/s. ", "m/s ", ""}) {
      const std::size_t g = s.literal(w, ms);
      if (g == kNone) continue;
      std::size_t len = 0;
      if (!s.letter(g, &len)) continue;
      // Lazy {2,40}: the shortest name that a company suffix follows.
      std::size_t p = g + len;
      for (int count = 1; count <= 40; ++count) {
        if (!name_char(s, p, &len)) break;
        p += len;
        if (count < 2 || !suffix_at(p)) continue;
        const std::size_t u = s.first_of(
            s.blanks_end(p), {"ltd", "limited", "corp", "corporation", "inc", "government", "ministry", "authority"});
        return captures({{start, u}, {g, p}});
      }
    }
  }
  return std::nullopt;
}

}  // namespace talvorine
