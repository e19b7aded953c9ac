// A pull reader over JSON text that checks the text as it reads it.
//
// Tables of a tokenizer definition (a vocabulary of 150,000 entries, as many
// merges) are read with it straight into their final form, without a tree in
// between. Strings come back as views of the text when they hold no escape.
// Every fault is reported as "invalid JSON at byte N: ...", N counted from the
// start of the whole document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace talvorine::tok {

enum class JsonKind : std::uint8_t { Null, Bool, Number, String, Array, Object, Raw };

struct JsonNumber {
  bool integral = false;  // written without fraction or exponent, and within 64 bits
  bool negative = false;
  std::uint64_t magnitude = 0;  // of an integral number
  double value = 0.0;           // out-of-range values read as 0

  // Throw talvorine::Error naming `what` when the number is not of that kind.
  // A non-negative integer that fits in 32 bits.
  std::uint32_t as_u32(std::string_view what) const;
  // A non-negative integer that fits in size_t.
  std::size_t as_size(std::string_view what) const;
};

// The error for a value of the wrong kind: "<what>: expected <expected>".
[[noreturn]] void json_kind_error(std::string_view what, std::string_view expected);

class JsonReader {
 public:
  // Nesting deeper than this is refused, so hostile input cannot exhaust the stack.
  static constexpr int kMaxDepth = 128;

  // `offset` is where `text` starts in the document, for error positions.
  explicit JsonReader(std::string_view text, std::size_t offset = 0);

  // Starts the next value: its kind, from its first character (Raw never).
  JsonKind value();

  // After value() returned that kind:
  std::string_view string(std::string& scratch);  // a view of the text, or of `scratch` when decoded
  JsonNumber number();
  bool boolean();
  void null();
  // Object members: if (enter_object()) do { key = member(scratch); <one value> } while (next_member());
  bool enter_object();
  std::string_view member(std::string& scratch);
  bool next_member();
  // Array elements: if (enter_array()) do { <one value> } while (next_element());
  bool enter_array();
  bool next_element();

  // f(key, kind) for each member of the object that value() started; f reads
  // or skips the member's value. Returns the number of members.
  template <class F>
  std::size_t for_each_member(F&& f, std::string& scratch) {
    std::size_t n = 0;
    if (enter_object()) {
      do {
        std::string_view key = member(scratch);
        f(key, value());
        ++n;
      } while (next_member());
    }
    return n;
  }
  // f(index, kind) for each element of the array that value() started; f
  // reads or skips the element. Returns the number of elements.
  template <class F>
  std::size_t for_each_element(F&& f) {
    std::size_t n = 0;
    if (enter_array()) {
      do f(n++, value());
      while (next_element());
    }
    return n;
  }

  // Checks the value that value() started, without keeping it; returns its
  // number of entries when it is an array or object.
  std::size_t skip(JsonKind kind);
  // value() and skip(): the value's text and, for an array or object, its number of entries.
  struct Span {
    std::string_view text;
    std::size_t offset;  // of the text in the document
    std::size_t entries;
  };
  Span skip_value();

  // Only white space may follow.
  void finish();

 private:
  [[noreturn]] void fail(std::string_view what) const;
  void skip_ws();
  void expect_word(const char* word, std::size_t len);

  const char* p_;
  const char* begin_;
  const char* end_;
  std::size_t offset_;
  int depth_ = 0;
};

}  // namespace talvorine::tok
