/*
 * Renders numbers, text, lists and durations as display strings and fills brace templates with
 * them. The public functions wrap helpers in the anonymous namespace that append to a caller's
 * string, so format_args builds one output in place. For each placeholder it takes the next
 * FormatArg and calls render for "{}" and "{:?}", or render_fixed for "{:.N}" and "{:+.N}".
 * Non-finite values are spelled out first; otherwise shortest forms come from std::to_chars and
 * fixed forms from snprintf.
 */
#include "platform/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/console.h"
#include "platform/error.h"

namespace talvorine {
namespace {

// Appends "NaN", "inf" or "-inf" and returns true for a non-finite value; otherwise returns false
// and leaves `out` untouched, so the caller goes on to format digits.
bool non_finite(double v, std::string& out) {
  if (std::isnan(v)) {
    out += "NaN";
    return true;
  }
  if (std::isinf(v)) {
    out += v < 0 ? "-inf" : "inf";
    return true;
  }
  return false;
}

template <class F>
std::string shortest_of(F v) {
  std::string out;
  if (non_finite(static_cast<double>(v), out)) return out;
  char buf[512];
  // Fixed format with no precision gives the shortest digits that read back to the same value and
  // never uses an exponent, so 1e20 gives "100000000000000000000".
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  out.assign(buf, res.ptr);
  return out;
}

template <class F>
std::string debug_of(F v) {
  std::string out = shortest_of(v);
  // Only a dot is looked for because the fixed form has no exponent: 7.0 renders "7" and becomes
  // "7.0", while "NaN" and "inf" stay as they are.
  if (std::isfinite(v) && out.find('.') == std::string::npos) out += ".0";
  return out;
}

void append_fixed(std::string& out, double v, int decimals, bool plus) {
  // signbit decides, so +0 and +inf get "+" while -0 and NaN do not; the sign is appended before
  // non_finite runs, which yields "+inf".
  if (plus && !std::isnan(v) && !std::signbit(v)) out += '+';
  if (non_finite(v, out)) return;
  char buf[512];
  int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof buf) {
    // Only values beyond 1e500 could overflow; they do not exist in a double.
    out += shortest_of(v);
    return;
  }
  out.append(buf, static_cast<std::size_t>(n));
}

void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // C1 control characters (U+0080..U+009F, encoded C2 80..C2 9F) are escaped too.
    if (c == 0xC2 && i + 1 < text.size()) {
      const unsigned char next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        char buf[12];
        std::snprintf(buf, sizeof buf, "\\u{%x}", next);
        out += buf;
        ++i;
        continue;
      }
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[12];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

}  // namespace

std::string fixed(double value, int decimals, bool plus) {
  std::string out;
  append_fixed(out, value, decimals, plus);
  return out;
}
std::string shortest(double value) { return shortest_of(value); }
std::string shortest(float value) { return shortest_of(value); }
std::string debug_float(double value) { return debug_of(value); }
std::string debug_float(float value) { return debug_of(value); }

std::string quoted(std::string_view text) {
  std::string out;
  append_quoted(out, text);
  return out;
}

std::string quoted_excerpt(std::string_view text) {
  constexpr std::size_t kMaxChars = 64;
  // End of the first kMaxChars characters: the start of the next lead byte.
  std::size_t end = 0, chars = 0;
  for (; end < text.size(); ++end) {
    // Lead bytes are the bytes not of the form 10xxxxxx. The post-increment compares the count
    // taken before this byte, so the loop stops on the 65th lead byte: for 100 ASCII bytes, end is
    // 64.
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && chars++ == kMaxChars) break;
  }
  if (end == text.size()) return quoted(text);
  std::string out;
  append_quoted(out, text.substr(0, end));
  out += fmt("... ({} bytes)", text.size());
  return out;
}

std::string list_form(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    append_quoted(out, items[i]);
  }
  out += ']';
  return out;
}

std::string duration_form(std::chrono::nanoseconds d) {
  std::uint64_t ns = d.count() < 0 ? 0 : static_cast<std::uint64_t>(d.count());
  struct Unit {
    std::uint64_t size;
    int digits;
    const char* name;
  };
  static constexpr Unit units[] = {{1'000'000'000, 9, "s"}, {1'000'000, 6, "ms"}, {1'000, 3, "\u00b5s"}};
  for (const Unit& u : units) {
    if (ns < u.size) continue;
    std::string out = std::to_string(ns / u.size);
    std::uint64_t rem = ns % u.size;
    if (rem != 0) {
      std::string frac = std::to_string(rem);
      // Pads the remainder to the unit's width and then drops trailing zeros: 1'005'000'000 ns
      // gives 1 and "5000000", which is padded to "005000000" and trimmed to "005", giving
      // "1.005s". Trimming stops at a nonzero digit because rem is not zero.
      frac.insert(0, static_cast<std::size_t>(u.digits) - frac.size(), '0');
      while (frac.back() == '0') frac.pop_back();
      out += '.';
      out += frac;
    }
    return out + u.name;
  }
  // Below one microsecond the count is printed whole, as in "850ns"; negative durations were
  // clamped above and print "0ns".
  return std::to_string(ns) + "ns";
}

// Text is quoted only in debug form. Integers and booleans ignore debug, lists always quote each
// element, and styled text goes through render_styled.
void FormatArg::render(std::string& out, bool debug) const {
  switch (kind_) {
    case Kind::Text:
      if (debug) {
        append_quoted(out, text_);
      } else {
        out += text_;
      }
      return;
    case Kind::Signed:
      out += std::to_string(i64_);
      return;
    case Kind::Unsigned:
      out += std::to_string(u64_);
      return;
    case Kind::F64:
      out += debug ? debug_of(f64_) : shortest_of(f64_);
      return;
    case Kind::F32:
      out += debug ? debug_of(f32_) : shortest_of(f32_);
      return;
    case Kind::Bool:
      out += b_ ? "true" : "false";
      return;
    case Kind::List:
      out += list_form(*list_);
      return;
    case Kind::Style:
      out += render_styled(*styled_);
      return;
  }
}

// Integers are converted to double first, so values above 2^53 print as the nearest double.
void FormatArg::render_fixed(std::string& out, int decimals, bool plus) const {
  switch (kind_) {
    case Kind::F64:
      append_fixed(out, f64_, decimals, plus);
      return;
    case Kind::F32:
      append_fixed(out, static_cast<double>(f32_), decimals, plus);
      return;
    case Kind::Signed:
      append_fixed(out, static_cast<double>(i64_), decimals, plus);
      return;
    case Kind::Unsigned:
      append_fixed(out, static_cast<double>(u64_), decimals, plus);
      return;
    default:
      panic("format: a fixed-decimal placeholder needs a number");
  }
}

std::string format_args(std::string_view tmpl, std::initializer_list<FormatArg> args) {
  std::string out;
  out.reserve(tmpl.size() + 16 * args.size());
  auto next = args.begin();
  for (std::size_t i = 0; i < tmpl.size(); ++i) {
    char c = tmpl[i];
    // "}}" is tested first and collapses to one brace; a single "}" outside a placeholder is
    // copied unchanged.
    if (c == '}' && i + 1 < tmpl.size() && tmpl[i + 1] == '}') {
      out += '}';
      ++i;
      continue;
    }
    if (c != '{') {
      out += c;
      continue;
    }
    if (i + 1 < tmpl.size() && tmpl[i + 1] == '{') {
      out += '{';
      ++i;
      continue;
    }
    // The shape is everything between "{" and the first "}" after it.
    std::size_t close = tmpl.find('}', i);
    if (close == std::string_view::npos) panic("format: unclosed placeholder");
    std::string_view shape = tmpl.substr(i + 1, close - i - 1);
    if (next == args.end()) panic("format: more placeholders than arguments");
    const FormatArg& arg = *next++;
    if (shape.empty()) {
      arg.render(out, false);
    } else if (shape == ":?") {
      arg.render(out, true);
    } else {
      // For "{:+.2}", plus is true and digits is "2", so 3.14159 renders "+3.14". The digits must
      // parse as one whole integer of at most 30; any other shape panics.
      bool plus = shape.starts_with(":+.");
      std::string_view digits = shape.substr(plus ? 3 : 2);
      int decimals = 0;
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), decimals);
      if ((!plus && !shape.starts_with(":.")) || ec != std::errc{} || p != digits.data() + digits.size() ||
          decimals > 30) {
        panic("format: unsupported placeholder");
      }
      arg.render_fixed(out, decimals, plus);
    }
    i = close;
  }
  if (next != args.end()) panic("format: more arguments than placeholders");
  return out;
}

}  // namespace talvorine
