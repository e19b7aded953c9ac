#include "tokenizer/json.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/format.h"

namespace talvorine::tok {

class JsonBuilder {
 public:
  JsonBuilder(std::string_view text, std::span<const Json::Path> raw_members)
      : reader_(text), raw_members_(raw_members) {}

  Json document() {
    Json root;
    value(root, reader_.value(), !raw_members_.empty());
    reader_.finish();
    return root;
  }

 private:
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

  // `follow`: raw members may lie inside this value (paths run through objects only).
  void value(Json& out, JsonKind kind, bool follow) {
    out.kind_ = kind;
    switch (kind) {
      case JsonKind::Object:
        if (reader_.enter_object()) {
          do {
            auto& member = out.object_.emplace_back();
            member.first = reader_.member(scratch_);
            auto [raw, deeper] = follow ? match(member.first) : std::pair{false, false};
            if (raw) {
              member.second.kind_ = JsonKind::Raw;
              member.second.raw_ = reader_.skip_value();
              continue;
            }
            if (deeper) path_.push_back(member.first);
            value(member.second, reader_.value(), deeper);
            if (deeper) path_.pop_back();
          } while (reader_.next_member());
        }
        return;
      case JsonKind::Array:
        if (reader_.enter_array()) {
          do value(out.array_.emplace_back(), reader_.value(), false);
          while (reader_.next_element());
        }
        return;
      case JsonKind::String:
        out.string_ = reader_.string(scratch_);
        return;
      case JsonKind::Bool:
        out.bool_ = reader_.boolean();
        return;
      case JsonKind::Null:
        reader_.null();
        return;
      case JsonKind::Number:
      case JsonKind::Raw:
        out.kind_ = JsonKind::Number;
        out.number_ = reader_.number();
        return;
    }
  }

  JsonReader reader_;
  std::span<const Json::Path> raw_members_;
  std::vector<std::string_view> path_;  // member names from the root to the object being built
  std::string scratch_;
};

Json Json::parse(std::string_view text, std::span<const Path> raw_members) {
  return JsonBuilder(text, raw_members).document();
}

const Json* Json::find(std::string_view key) const {
  if (kind_ != Kind::Object) return nullptr;
  for (auto it = object_.rbegin(); it != object_.rend(); ++it) {
    if (it->first == key) return &it->second;
  }
  return nullptr;
}

const std::string& Json::as_string(std::string_view what) const {
  if (kind_ != Kind::String) json_kind_error(what, "a string");
  return string_;
}
bool Json::as_bool(std::string_view what) const {
  if (kind_ != Kind::Bool) json_kind_error(what, "a boolean");
  return bool_;
}
double Json::as_double(std::string_view what) const {
  if (kind_ != Kind::Number) json_kind_error(what, "a number");
  return number_.value;
}
std::uint32_t Json::as_u32(std::string_view what) const {
  if (kind_ != Kind::Number) json_kind_error(what, "an unsigned 32-bit integer");
  return number_.as_u32(what);
}
std::size_t Json::as_size(std::string_view what) const {
  if (kind_ != Kind::Number) json_kind_error(what, "a non-negative integer");
  return number_.as_size(what);
}
const std::vector<Json>& Json::as_array(std::string_view what) const {
  if (kind_ != Kind::Array) json_kind_error(what, "an array");
  return array_;
}
const std::vector<std::pair<std::string, Json>>& Json::as_object(std::string_view what) const {
  if (kind_ != Kind::Object) json_kind_error(what, "an object");
  return object_;
}
const JsonReader::Span& Json::raw() const {
  if (kind_ != Kind::Raw) throw Error("JSON value was not kept as text");
  return raw_;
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
