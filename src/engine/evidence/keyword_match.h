// Keyword tests on free-text labels: substring tests on the full Unicode
// lower-case form of the text, without word boundaries.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace talvorine {

// Full Unicode lower-casing; pure-ASCII text takes a fast path. Text that is
// not valid UTF-8 has only its ASCII letters lowered.
std::string lower_label(std::string_view text);

inline bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

// True when `lowered` contains any of the (already lower-case) keywords.
inline bool contains_any(std::string_view lowered, std::span<const std::string_view> keywords) {
  for (std::string_view k : keywords) {
    if (contains(lowered, k)) return true;
  }
  return false;
}

}  // namespace talvorine
