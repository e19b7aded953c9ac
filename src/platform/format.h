// Text rendering of values: fixed decimals, shortest floats, debug and list
// forms, durations, and a small "{}" template formatter used by every report.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace talvorine {

enum class Color : std::uint8_t { None, Red, Green, Yellow, Magenta, Cyan };

// A text with an optional foreground colour and bold flag, rendered with or
// without ANSI sequences depending on the process-wide colour decision.
struct Styled {
  std::string_view text;
  Color color = Color::None;
  bool bold = false;
};
inline Styled paint(std::string_view text, Color color, bool bold = false) { return Styled{text, color, bold}; }

// Fixed decimals, round-half-even on the exact binary value; "NaN", "inf",
// "-inf" for non-finite values. `plus` puts "+" before non-negative values.
std::string fixed(double value, int decimals, bool plus = false);
// Shortest round-trip form without exponent ("7", "7.0300002", "0.1").
std::string shortest(double value);
std::string shortest(float value);
// Debug form: like shortest, but a finite whole number keeps ".0".
std::string debug_float(double value);
std::string debug_float(float value);
// Text between double quotes with backslash escapes.
std::string quoted(std::string_view text);
// quoted() for text taken from a file, which may be huge: past 64 characters,
// the first 64 (cut on a character boundary) and the whole length in bytes,
// as in `"<64 characters>"... (16777216 bytes)`. Shorter text is quoted whole.
std::string quoted_excerpt(std::string_view text);
// ["a", "b"] with each element quoted; "[]" when empty.
std::string list_form(const std::vector<std::string>& items);
// 2.5ms, 1.005s, 850ns, 12.345µs.
std::string duration_form(std::chrono::nanoseconds d);

// One argument of `format`. Enumerations are rendered by `variant_name(e)`,
// found by argument-dependent lookup.
class FormatArg {
 public:
  enum class Kind : std::uint8_t { Text, Signed, Unsigned, F64, F32, Bool, List, Style };

  FormatArg(std::string_view v) : kind_(Kind::Text), text_(v) {}
  FormatArg(const std::string& v) : kind_(Kind::Text), text_(v) {}
  FormatArg(const char* v) : kind_(Kind::Text), text_(v) {}
  FormatArg(bool v) : kind_(Kind::Bool), b_(v) {}
  FormatArg(double v) : kind_(Kind::F64), f64_(v) {}
  FormatArg(float v) : kind_(Kind::F32), f32_(v) {}
  FormatArg(const std::vector<std::string>& v) : kind_(Kind::List), list_(&v) {}
  FormatArg(const Styled& v) : kind_(Kind::Style), styled_(&v) {}
  template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>) FormatArg(I v) {
    if constexpr (std::is_signed_v<I>) {
      kind_ = Kind::Signed;
      i64_ = static_cast<std::int64_t>(v);
    } else {
      kind_ = Kind::Unsigned;
      u64_ = static_cast<std::uint64_t>(v);
    }
  }
  template <class E>
  requires std::is_enum_v<E> FormatArg(E v) : kind_(Kind::Text), text_(variant_name(v)) {}

  // Appends the value as "{}" (or "{:?}" when debug) renders it.
  void render(std::string& out, bool debug) const;
  // Appends the value with a fixed number of decimals ("{:.N}" / "{:+.N}").
  void render_fixed(std::string& out, int decimals, bool plus) const;

 private:
  Kind kind_ = Kind::Text;
  std::string_view text_;
  union {
    std::int64_t i64_;
    std::uint64_t u64_;
    double f64_;
    float f32_;
    bool b_;
    const std::vector<std::string>* list_;
    const Styled* styled_;
  };
};

// Fills "{}", "{:?}", "{:.N}" and "{:+.N}" placeholders in order; "{{" and
// "}}" are literal braces. A template/argument mismatch is a programming
// error and panics.
std::string format_args(std::string_view tmpl, std::initializer_list<FormatArg> args);

template <class... A>
std::string fmt(std::string_view tmpl, const A&... args) {
  return format_args(tmpl, {FormatArg(args)...});
}

// Renders a styled text for the console: with ANSI sequences when colour is on.
std::string render_styled(const Styled& s);

}  // namespace talvorine
