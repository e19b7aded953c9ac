#include "engine/stream/html_strip.h"
#include "platform/unicode.h"

#include <algorithm>
#include <cstddef>

namespace talvorine {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Decodes the character at `i` of valid UTF-8 and returns its length.
std::size_t char_at(std::string_view s, std::size_t i, char32_t& c) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    c = b;
    return 1;
  }
  const std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
  c = b & (0xFF >> (len + 1));
  for (std::size_t k = 1; k < len && i + k < s.size(); ++k)
    c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return len;
}

// Length of the white-space run at `i` (0 when there is none).
std::size_t white_run(std::string_view s, std::size_t i) {
  std::size_t j = i;
  while (j < s.size()) {
    char32_t c;
    const std::size_t len = char_at(s, j, c);
    if (!unicode::is_white_space(c)) break;
    j += len;
  }
  return j - i;
}

// Finds `needle` at or after `from`, remembering the last answer: searches
// only move forward, so each byte of the text is examined a bounded number
// of times however many openings are left unclosed.
class ForwardFinder {
 public:
  ForwardFinder(std::string_view text, std::string_view needle) : text_(text), needle_(needle) {}
  std::size_t find(std::size_t from) {
    if (searched_ && (found_ == kNone || found_ >= from)) return found_;
    searched_ = true;
    found_ = text_.find(needle_, from);
    return found_;
  }

 private:
  std::string_view text_;
  std::string_view needle_;
  bool searched_ = false;
  std::size_t found_ = kNone;
};

// Length of the run at `i` of ASCII bytes that can start no match: neither
// '<' nor white space. Copying such runs whole keeps the scan fast.
std::size_t plain_ascii_run(std::string_view s, std::size_t i) {
  std::size_t j = i;
  while (j < s.size()) {
    const auto b = static_cast<unsigned char>(s[j]);
    if (b >= 0x80 || b == '<' || b == ' ' || (b >= 0x09 && b <= 0x0D)) break;
    ++j;
  }
  return j - i;
}

}  // namespace

std::string replace_html_markup(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  ForwardFinder script_end(s, "</script>");
  ForwardFinder style_end(s, "</style>");
  ForwardFinder tag_end(s, ">");
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t match_end = kNone;
    if (s[i] == '<') {
      if (s.compare(i, 7, "<script") == 0) {
        const std::size_t close = script_end.find(i + 7);
        if (close != kNone) match_end = close + 9;
      }
      if (match_end == kNone && s.compare(i, 6, "<style") == 0) {
        const std::size_t close = style_end.find(i + 6);
        if (close != kNone) match_end = close + 8;
      }
      if (match_end == kNone && i + 1 < s.size() && s[i + 1] != '>') {
        const std::size_t close = tag_end.find(i + 2);
        if (close != kNone) match_end = close + 1;
      }
    } else if (const std::size_t run = white_run(s, i); run > 0) {
      match_end = i + run;
    }
    if (match_end != kNone) {
      out += ' ';
      i = match_end;
      continue;
    }
    if (const std::size_t run = plain_ascii_run(s, i); run > 1) {
      out.append(s.substr(i, run));
      i += run;
      continue;
    }
    char32_t c;
    const std::size_t len = char_at(s, i, c);
    out.append(s.substr(i, len));
    i += len;
  }
  return out;
}

std::string collapse_white_space(std::string_view s, std::size_t max_chars) {
  std::string out;
  out.reserve(std::min(s.size(), max_chars));
  std::size_t chars = 0;
  std::size_t i = 0;
  while (i < s.size() && chars < max_chars) {
    if (const std::size_t run = white_run(s, i); run > 0) {
      i += run;
      continue;
    }
    if (!out.empty()) {
      out += ' ';
      ++chars;
    }
    while (i < s.size() && chars < max_chars && white_run(s, i) == 0) {
      if (std::size_t run = plain_ascii_run(s, i); run > 0 && s[i] != '<') {
        run = std::min(run, max_chars - chars);
        out.append(s.substr(i, run));
        i += run;
        chars += run;
        continue;
      }
      char32_t c;
      const std::size_t len = char_at(s, i, c);
      out.append(s.substr(i, len));
      i += len;
      ++chars;
    }
  }
  return out;
}

}  // namespace talvorine
