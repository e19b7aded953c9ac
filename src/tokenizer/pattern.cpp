#include "tokenizer/pattern.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/format.h"
#include "tokenizer/unicode.h"

namespace talvorine::tok {

Pattern Pattern::from_json(const Json& def, std::string_view what) {
  if (const Json* s = def.find("String")) return literal(s->as_string(what));
  if (const Json* r = def.find("Regex")) return regex(r->as_string(what), what);
  throw Error(fmt("{}: pattern must be {{\"String\": ...}} or {{\"Regex\": ...}}", what));
}

namespace {

// Rewrites the class escapes \p{..}, \P{..}, \s, \S, \w, \W, \d and \D and
// the POSIX brackets ([:alpha:]) into explicit code point ranges from Hugging
// Face tokenizers' tables, so that the classes do not depend on the Unicode
// version of the regex engine; inside a bracket expression a class takes its
// in-bracket table where the two differ. Names the tables lack are left for
// the engine.
constexpr std::size_t kMaxClassExpansion = std::size_t{8} << 20;

// Whether the expression turns case-insensitive matching on anywhere: (?i) or (?i:...).
bool ignores_case(std::string_view re) {
  for (std::size_t at = re.find("(?"); at != std::string_view::npos; at = re.find("(?", at + 2)) {
    for (std::size_t k = at + 2; k < re.size() && re[k] != '-' && re[k] != ':' && re[k] != ')'; ++k) {
      if (re[k] == 'i') return true;
    }
  }
  return false;
}

std::string expand_classes(std::string_view re) {
  // A class escape outside brackets matches its own code points only, even
  // where case is ignored; a bracket expression would take their case
  // variants too, so it is kept out of the case-insensitive scope.
  const bool scoped = ignores_case(re);
  const std::string_view open = scoped ? "(?-i:[" : "[";
  const std::string_view close = scoped ? "])" : "]";
  std::string out;
  out.reserve(re.size());
  int depth = 0;  // bracket expression nesting
  std::size_t i = 0;
  auto check_growth = [&] {
    if (out.size() - std::min(out.size(), i) > kMaxClassExpansion) {
      throw Error("its character classes expand to more than 8 MiB");
    }
  };
  while (i < re.size()) {
    char c = re[i];
    if (c == '\\' && i + 1 < re.size()) {
      char e = re[i + 1];
      std::string body;
      std::size_t len = 2;
      if ((e == 'p' || e == 'P') && i + 2 < re.size() && re[i + 2] == '{') {
        std::size_t close = re.find('}', i + 3);
        if (close != std::string_view::npos) {
          std::string_view name = re.substr(i + 3, close - i - 3);
          bool negate = e == 'P';
          if (!name.empty() && name[0] == '^') {
            negate = !negate;
            name.remove_prefix(1);
          }
          body = class_ranges(name, negate, depth > 0);
          len = close - i + 1;
        }
      } else if (e == 's' || e == 'S' || e == 'w' || e == 'W' || e == 'd' || e == 'D') {
        char lower = static_cast<char>(e | 0x20);
        body = class_ranges(std::string{'\\', lower}, e != lower, depth > 0);
      }
      if (body.empty()) {
        out.append(re.substr(i, 2));
        i += 2;
      } else {
        if (depth == 0) out += open;
        out += body;
        if (depth == 0) out += close;
        i += len;
        check_growth();
      }
      continue;
    }
    if (c == '[') {
      if (depth > 0 && i + 1 < re.size() && re[i + 1] == ':') {  // [:alpha:], [:^alpha:]
        std::size_t close = re.find(":]", i + 2);
        if (close != std::string_view::npos) {
          std::string_view name = re.substr(i + 2, close - i - 2);
          bool negate = !name.empty() && name[0] == '^';
          if (negate) name.remove_prefix(1);
          std::string body = class_ranges(fmt("[:{}:]", name), negate, true);
          out += body.empty() ? re.substr(i, close + 2 - i) : std::string_view(body);
          i = close + 2;
          check_growth();
          continue;
        }
      }
      ++depth;
      out += c;
      ++i;
      if (i < re.size() && re[i] == '^') out += re[i++];
      if (i < re.size() && re[i] == ']') out += re[i++];  // a leading ']' is literal
      continue;
    }
    if (c == ']' && depth > 0) --depth;
    out += c;
    ++i;
  }
  return out;
}

}  // namespace

Pattern Pattern::regex(std::string_view expression, std::string_view what) {
  Pattern p;
  try {
    p.regex_ = std::make_shared<const Regex>(Regex::compile(expand_classes(expression), RegexSyntax::Oniguruma));
  } catch (const Error& e) {
    throw Error(fmt("{}: invalid regular expression: {}", what, e.message()));
  }
  return p;
}

Pattern Pattern::literal(std::string text) {
  Pattern p;
  p.literal_ = std::move(text);
  return p;
}

std::vector<std::pair<std::size_t, std::size_t>> Pattern::matches(std::string_view text) const {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  if (text.empty()) return out;  // not even an empty pattern matches empty text
  if (regex_) {
    // find_all skips an empty match right where the previous match ended,
    // as the matcher of Hugging Face tokenizers does.
    for (const Captures& c : regex_->find_all(text)) out.emplace_back(c.start(), c.end());
    return out;
  }
  if (literal_.empty()) {
    // An empty literal matches at every character boundary, both ends included.
    for (std::size_t i = 0; i < text.size(); i += utf8_length(static_cast<unsigned char>(text[i]))) {
      out.emplace_back(i, i);
    }
    out.emplace_back(text.size(), text.size());
    return out;
  }
  std::size_t pos = 0;
  while ((pos = text.find(literal_, pos)) != std::string_view::npos) {
    out.emplace_back(pos, pos + literal_.size());
    pos += literal_.size();
  }
  return out;
}

std::vector<Segment> Pattern::segments(std::string_view text) const {
  std::vector<Segment> out;
  if (text.empty()) {
    out.push_back({0, 0, false});
    return out;
  }
  std::size_t prev = 0;
  for (auto [start, end] : matches(text)) {
    if (prev != start) out.push_back({prev, start, false});
    out.push_back({start, end, true});
    prev = end;
  }
  if (prev != text.size()) out.push_back({prev, text.size(), false});
  return out;
}

std::string Pattern::replace_all(std::string_view text, std::string_view content) const {
  std::string out;
  std::size_t prev = 0;
  for (auto [start, end] : matches(text)) {
    out.append(text.substr(prev, start - prev));
    out.append(content);
    prev = end;
  }
  out.append(text.substr(prev));
  return out;
}

SplitBehavior split_behavior_from_json(const Json& v) {
  const std::string& s = v.as_string("split behavior");
  if (s == "Removed") return SplitBehavior::Removed;
  if (s == "Isolated") return SplitBehavior::Isolated;
  if (s == "MergedWithPrevious") return SplitBehavior::MergedWithPrevious;
  if (s == "MergedWithNext") return SplitBehavior::MergedWithNext;
  if (s == "Contiguous") return SplitBehavior::Contiguous;
  throw Error(fmt("unsupported split behavior: {}", quoted_excerpt(s)));
}

void cut(const std::vector<Segment>& segments, SplitBehavior behavior,
         std::vector<std::pair<std::size_t, std::size_t>>& out) {
  std::vector<std::pair<std::size_t, std::size_t>> kept;
  kept.reserve(segments.size());
  bool previous_match = false;
  switch (behavior) {
    case SplitBehavior::Isolated:
      for (const Segment& s : segments) kept.emplace_back(s.start, s.end);
      break;
    case SplitBehavior::Removed:
      for (const Segment& s : segments) {
        if (!s.is_match) kept.emplace_back(s.start, s.end);
      }
      break;
    case SplitBehavior::Contiguous:
      for (const Segment& s : segments) {
        if (s.is_match == previous_match && !kept.empty()) {
          kept.back().second = s.end;
        } else {
          kept.emplace_back(s.start, s.end);
        }
        previous_match = s.is_match;
      }
      break;
    case SplitBehavior::MergedWithPrevious:
      for (const Segment& s : segments) {
        if (s.is_match && !previous_match && !kept.empty()) {
          kept.back().second = s.end;
        } else {
          kept.emplace_back(s.start, s.end);
        }
        previous_match = s.is_match;
      }
      break;
    case SplitBehavior::MergedWithNext:
      for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        if (it->is_match && !previous_match && !kept.empty()) {
          kept.back().first = it->start;
        } else {
          kept.emplace_back(it->start, it->end);
        }
        previous_match = it->is_match;
      }
      std::reverse(kept.begin(), kept.end());
      break;
  }
  for (const auto& k : kept) {
    if (k.first < k.second) out.push_back(k);
  }
}

}  // namespace talvorine::tok
