#include "tokenizer/json.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <variant>

#include "platform/error.h"
#include "platform/format.h"

namespace talvorine::tok {

namespace {

// Values the tree of a document of `text_size` bytes may hold. The parts of a
// definition outside its tables are tens to a few thousand values; a byte of
// text may otherwise cost a tree node of tens of bytes.
std::size_t max_values(std::size_t text_size) {
  constexpr std::size_t kFloor = 64 << 10, kBytesPerValue = 128;
  return std::max(kFloor, text_size / kBytesPerValue);
}

}  // namespace

class JsonBuilder {
 public:
  JsonBuilder(std::string_view text, std::span<const Json::Path> raw_members)
      : reader_(text), raw_members_(raw_members), max_values_(max_values(text.size())) {}

  // The syntax of the whole text is checked before the budget is enforced, so
  // a malformed document keeps its JSON error however many values it has.
  Json document() {
    Json root;
    const JsonKind kind = reader_.value();
    admit(std::monostate{});
    value(root, kind, !raw_members_.empty());
    reader_.finish();
    if (over_budget_) {
      throw Error(fmt("tokenizer definition: more than {} JSON values outside the vocabulary, merges and added "
                      "tokens; the first one over the limit is at {}",
                      max_values_, over_at_));
    }
    return root;
  }

 private:
  // Counts one more value, the member `key` or element `index` of the value
  // at where_; false once the budget is spent, after which values are only
  // checked. The first value refused is named in the error.
  template <class Step>
  bool admit(const Step& step) {
    if (values_ == max_values_) {
      if (!over_budget_) over_at_ = location(step);
      over_budget_ = true;
      return false;
    }
    ++values_;
    return true;
  }

  // Where a value lies, as "normalizer.normalizers[3].content" ("the root"
  // for the document itself).
  template <class Step>
  std::string location(const Step& last) const {
    std::string out;
    auto append = [&out](const auto& step) {
      if constexpr (std::is_same_v<std::decay_t<decltype(step)>, std::size_t>) {
        out += '[' + std::to_string(step) + ']';
      } else {
        if (!out.empty()) out += '.';
        out += step;
      }
    };
    for (const auto& step : where_) std::visit(append, step);
    if constexpr (!std::is_same_v<Step, std::monostate>) append(last);
    return out.empty() ? "the root" : out;
  }

  // Whether the member `key` of the object at path_ stays text, and whether
  // some raw member lies deeper inside it.
  std::pair<bool, bool> match(std::string_view key) const {
    bool raw = false, deeper = false;
    for (const Json::Path& p : raw_members_) {
      if (p.size() <= path_.size() || p[path_.size()] != key || !std::equal(path_.begin(), path_.end(), p.begin())) {
        continue;
      }
      (p.size() == path_.size() + 1 ? raw : deeper) = true;
    }
    return {raw, deeper};
  }

  static Json& add_member(Json::Object& out, std::string_view key) {
    auto& member = out.emplace_back();
    member.first = key;
    return member.second;
  }

  void object(Json::Object& out, bool follow) {
    if (!reader_.enter_object()) return;
    do {
      std::string_view key = reader_.member(scratch_);
      auto [raw, deeper] = follow ? match(key) : std::pair{false, false};
      if (raw) {
        std::string name(key);
        JsonReader::Span span = reader_.skip_value();
        if (admit(std::string_view(name))) add_member(out, name).value_ = span;
        continue;
      }
      const JsonKind kind = reader_.value();
      if (!admit(key)) {
        reader_.skip(kind);
        continue;
      }
      Json& member = add_member(out, key);
      const std::string_view name = out.back().first;
      if (deeper) path_.push_back(name);
      where_.emplace_back(name);
      value(member, kind, deeper);
      where_.pop_back();
      if (deeper) path_.pop_back();
    } while (reader_.next_member());
  }

  void array(Json::Array& out) {
    if (!reader_.enter_array()) return;
    std::size_t index = 0;
    do {
      const JsonKind kind = reader_.value();
      if (admit(index)) {
        where_.emplace_back(index);
        value(out.emplace_back(), kind, false);
        where_.pop_back();
      } else {
        reader_.skip(kind);
      }
      ++index;
    } while (reader_.next_element());
  }

  // `follow`: raw members may lie inside this value (paths run through objects only).
  void value(Json& out, JsonKind kind, bool follow) {
    switch (kind) {
      case JsonKind::Object:
        object(out.value_.emplace<Json::Object>(), follow);
        return;
      case JsonKind::Array:
        array(out.value_.emplace<Json::Array>());
        return;
      case JsonKind::String:
        out.value_.emplace<std::string>(reader_.string(scratch_));
        return;
      case JsonKind::Bool:
        out.value_ = reader_.boolean();
        return;
      case JsonKind::Null:
        reader_.null();
        return;
      case JsonKind::Number:
      case JsonKind::Raw:
        out.value_ = reader_.number();
        return;
    }
  }

  JsonReader reader_;
  std::span<const Json::Path> raw_members_;
  std::vector<std::string_view> path_;  // member names from the root to the object being built
  // Member names and element indexes from the root to the value being built;
  // a name refers to the member's key in the tree, which stays in place while
  // its value is built.
  std::vector<std::variant<std::string_view, std::size_t>> where_;
  std::string over_at_;  // where the first value over the budget lies
  std::string scratch_;
  const std::size_t max_values_;
  std::size_t values_ = 0;  // in the tree
  bool over_budget_ = false;
};

Json Json::parse(std::string_view text, std::span<const Path> raw_members) {
  return JsonBuilder(text, raw_members).document();
}

const Json* Json::find(std::string_view key) const {
  const auto* members = std::get_if<Object>(&value_);
  if (members == nullptr) return nullptr;
  for (auto it = members->rbegin(); it != members->rend(); ++it) {
    if (it->first == key) return &it->second;
  }
  return nullptr;
}

const std::string& Json::as_string(std::string_view what) const {
  if (!is_string()) json_kind_error(what, "a string");
  return std::get<std::string>(value_);
}
bool Json::as_bool(std::string_view what) const {
  if (!is_bool()) json_kind_error(what, "a boolean");
  return std::get<bool>(value_);
}
double Json::as_double(std::string_view what) const {
  if (!is_number()) json_kind_error(what, "a number");
  return std::get<JsonNumber>(value_).value;
}
std::uint32_t Json::as_u32(std::string_view what) const {
  if (!is_number()) json_kind_error(what, "an unsigned 32-bit integer");
  return std::get<JsonNumber>(value_).as_u32(what);
}
std::size_t Json::as_size(std::string_view what) const {
  if (!is_number()) json_kind_error(what, "a non-negative integer");
  return std::get<JsonNumber>(value_).as_size(what);
}
const Json::Array& Json::as_array(std::string_view what) const {
  if (!is_array()) json_kind_error(what, "an array");
  return std::get<Array>(value_);
}
const Json::Object& Json::as_object(std::string_view what) const {
  if (!is_object()) json_kind_error(what, "an object");
  return std::get<Object>(value_);
}
const JsonReader::Span& Json::raw() const {
  if (!is_raw()) throw Error("JSON value was not kept as text");
  return std::get<JsonReader::Span>(value_);
}

std::string string_or(const Json& obj, std::string_view key, std::string_view fallback) {
  const Json* v = obj.find(key);
  if (v == nullptr || v->is_null()) return std::string(fallback);
  return v->as_string(key);
}

bool bool_or(const Json& obj, std::string_view key, bool fallback) {
  const Json* v = obj.find(key);
  if (v == nullptr || v->is_null()) return fallback;
  return v->as_bool(key);
}

const Json& required(const Json& obj, std::string_view key, std::string_view what) {
  const Json* v = obj.find(key);
  if (v == nullptr) throw Error(fmt("{}: missing field \"{}\"", what, key));
  return *v;
}

}  // namespace talvorine::tok
