// A small read-only JSON document for tokenizer definitions.
//
// The parser builds a compact tree in one pass: objects keep their members in
// file order, strings are decoded once, numbers keep both an integer and a
// floating-point reading. Nesting depth is capped so that hostile input
// cannot exhaust the stack. Large tables (a vocabulary, its merges) can be
// left out of the tree: they are checked but kept as their text, which the
// model reads straight into its own tables with a JsonReader. Everything else
// of a definition is small, so the tree holds at most max(64 Ki, one per 128
// bytes of text) values: a document that needs more is refused, not paid for.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tokenizer/json_reader.h"

namespace talvorine::tok {

class Json {
 public:
  using Kind = JsonKind;

  // Members, from the root, whose values stay text: {"model", "vocab"}.
  using Path = std::vector<std::string_view>;

  // Throws talvorine::Error on malformed JSON, invalid UTF-8 or excessive
  // nesting, anywhere in the text (raw members included), and then on more
  // than that many values outside the raw members. Raw members
  // refer to `text`, which must outlive the tree while they are read.
  static Json parse(std::string_view text, std::span<const Path> raw_members = {});

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_string() const { return kind() == Kind::String; }
  bool is_number() const { return kind() == Kind::Number; }
  bool is_array() const { return kind() == Kind::Array; }
  bool is_object() const { return kind() == Kind::Object; }
  bool is_bool() const { return kind() == Kind::Bool; }
  bool is_raw() const { return kind() == Kind::Raw; }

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
  using Array = std::vector<Json>;
  using Object = std::vector<std::pair<std::string, Json>>;
  const Array& as_array(std::string_view what) const;
  const Object& as_object(std::string_view what) const;
  // A raw member: its checked text, where it lies and how many entries it has.
  const JsonReader::Span& raw() const;
  // A reader positioned before the raw member's value.
  JsonReader reader() const { return JsonReader(raw().text, raw().offset); }

 private:
  friend class JsonBuilder;
  // One payload per node, the alternatives in the order of Kind.
  std::variant<std::monostate, bool, JsonNumber, std::string, Array, Object, JsonReader::Span> value_;
};

// Field helpers for optional members with defaults.
std::string string_or(const Json& obj, std::string_view key, std::string_view fallback);
bool bool_or(const Json& obj, std::string_view key, bool fallback);
// The member, which must exist.
const Json& required(const Json& obj, std::string_view key, std::string_view what);

}  // namespace talvorine::tok
