// A small read-only JSON document for tokenizer definitions.
//
// tokenizer.json files are large (an 11 MB vocabulary is common), so the
// parser builds a compact tree in one pass: objects keep their members in
// file order, strings are decoded once, numbers keep both an integer and a
// floating-point reading. Nesting depth is capped so that hostile input
// cannot exhaust the stack.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talvorine::tok {

class Json {
 public:
  enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

  // Throws talvorine::Error on malformed JSON, invalid UTF-8 or excessive nesting.
  static Json parse(std::string_view text);

  Kind kind() const { return kind_; }
  bool is_null() const { return kind_ == Kind::Null; }
  bool is_string() const { return kind_ == Kind::String; }
  bool is_number() const { return kind_ == Kind::Number; }
  bool is_array() const { return kind_ == Kind::Array; }
  bool is_object() const { return kind_ == Kind::Object; }
  bool is_bool() const { return kind_ == Kind::Bool; }

  // Member lookup on an object (the last member of that name); nullptr when
  // absent or when this is not an object.
  const Json* find(std::string_view key) const;

  // Checked accessors: throw talvorine::Error naming `what` on a kind mismatch.
  const std::string& as_string(std::string_view what) const;
  bool as_bool(std::string_view what) const;
  double as_double(std::string_view what) const;
  // A non-negative integer that fits in 32 bits.
  std::uint32_t as_u32(std::string_view what) const;
  // A non-negative integer that fits in size_t.
  std::size_t as_size(std::string_view what) const;
  const std::vector<Json>& as_array(std::string_view what) const;
  const std::vector<std::pair<std::string, Json>>& as_object(std::string_view what) const;

 private:
  friend class JsonParser;
  Kind kind_ = Kind::Null;
  bool bool_ = false;
  bool integral_ = false;  // the number was written without fraction or exponent
  bool negative_ = false;
  std::uint64_t uint_ = 0;  // magnitude of an integral number (saturated)
  double double_ = 0.0;
  std::string string_;
  std::vector<Json> array_;
  std::vector<std::pair<std::string, Json>> object_;
};

// Field helpers for optional members with defaults.
std::string string_or(const Json& obj, std::string_view key, std::string_view fallback);
bool bool_or(const Json& obj, std::string_view key, bool fallback);
// The member, which must exist.
const Json& required(const Json& obj, std::string_view key, std::string_view what);

}  // namespace talvorine::tok
