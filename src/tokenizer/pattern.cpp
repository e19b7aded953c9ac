#include "tokenizer/pattern.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/format.h"

namespace talvorine::tok {

Pattern Pattern::from_json(const Json& def, std::string_view what) {
  if (const Json* s = def.find("String")) return literal(s->as_string(what));
  if (const Json* r = def.find("Regex")) return regex(r->as_string(what), what);
  throw Error(fmt("{}: pattern must be {{\"String\": ...}} or {{\"Regex\": ...}}", what));
}

Pattern Pattern::regex(std::string_view expression, std::string_view what) {
  Pattern p;
  try {
    p.regex_ = std::make_shared<const Regex>(Regex::compile(expression, RegexSyntax::Oniguruma));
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
  if (regex_) {
    // find_all skips an empty match right where the previous match ended,
    // as the reference implementation's matcher does.
    for (const Captures& c : regex_->find_all(text)) out.emplace_back(c.start(), c.end());
    return out;
  }
  if (literal_.empty()) return out;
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
  throw Error(fmt("unsupported split behavior: {}", quoted(s)));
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
