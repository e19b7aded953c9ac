#include "platform/json_lexer.h"

#include "platform/text.h"

namespace talvorine::json {

namespace {

using Byte = const unsigned char*;

LexError hex4(Byte& p, Byte end, std::uint32_t& v) {
  if (end - p < 4) return LexError::TruncatedUnicodeEscape;
  v = 0;
  for (int i = 0; i < 4; ++i) {
    const unsigned char c = *p++;
    // Each hex digit shifts the previous four bits left, so "00e9" gives 0xE9.
    v <<= 4;
    if (c >= '0' && c <= '9')
      v |= c - '0';
    else if (c >= 'a' && c <= 'f')
      v |= c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      v |= c - 'A' + 10;
    else
      return LexError::InvalidUnicodeEscape;
  }
  return LexError::None;
}

// The escape whose backslash is at `p`, decoded onto `out`.
LexError escape(Byte& p, Byte end, std::string& out) {
  ++p;
  if (p == end) return LexError::UnterminatedString;
  switch (*p++) {
    case '"':
      out += '"';
      break;
    case '\\':
      out += '\\';
      break;
    case '/':
      out += '/';
      break;
    case 'b':
      out += '\b';
      break;
    case 'f':
      out += '\f';
      break;
    case 'n':
      out += '\n';
      break;
    case 'r':
      out += '\r';
      break;
    case 't':
      out += '\t';
      break;
    case 'u': {
      std::uint32_t cp;
      if (LexError e = hex4(p, end, cp); e != LexError::None) return e;
      if (cp >= 0xD800 && cp <= 0xDBFF) {
        if (end - p < 6 || p[0] != '\\' || p[1] != 'u') return LexError::LoneSurrogate;
        p += 2;
        std::uint32_t lo;
        if (LexError e = hex4(p, end, lo); e != LexError::None) return e;
        if (lo < 0xDC00 || lo > 0xDFFF) return LexError::LoneSurrogate;
        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
      } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
        return LexError::LoneSurrogate;
      }
      append_utf8(out, cp);
      break;
    }
    default:
      return LexError::InvalidEscape;
  }
  return LexError::None;
}

// The rest of a string whose text not yet copied starts at `run`.
LexError string(Byte& p, Byte end, Byte run, std::string& scratch, std::string_view& out) {
  bool decoded = false;  // the string had an escape: it is built in `scratch`
  for (;;) {
    while (p < end) {
      const unsigned char c = *p;
      if (c < 0x80) {
        // Stops at a quote, a backslash or a control byte, which are handled after the loop;
        // longer or unusual UTF-8 sequences are checked by decode_utf8_at.
        if (c < 0x20 || c == '"' || c == '\\') break;
        ++p;
      } else if (c >= 0xC2 && c <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
        p += 2;  // the common two-byte sequence, checked in place
      } else {
        const Utf8Char ch =
            decode_utf8_at(std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)), 0);
        if (!ch.valid) return LexError::InvalidUtf8;
        p += ch.len;
      }
    }
    if (p == end) return LexError::UnterminatedString;
    const std::string_view chunk(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
    if (*p == '"') {
      ++p;
      if (!decoded) {
        // Without escapes the result is a view of the input. With escapes it views scratch, so
        // reusing scratch for the next string invalidates that view.
        out = chunk;
      } else {
        scratch.append(chunk);
        out = scratch;
      }
      return LexError::None;
    }
    if (*p < 0x20) return LexError::ControlCharacter;
    // scratch is cleared only at the first escape, so text left from an earlier string never leaks
    // in and later chunks accumulate.
    if (!decoded) scratch.clear();
    decoded = true;
    scratch.append(chunk);
    if (LexError e = escape(p, end, scratch); e != LexError::None) return e;
    run = p;
  }
}

}  // namespace

std::string_view message(LexError error) {
  switch (error) {
    case LexError::None:
      return "no error";
    case LexError::UnterminatedString:
      return "unterminated string";
    case LexError::ControlCharacter:
      return "control character in string";
    case LexError::InvalidUtf8:
      return "invalid UTF-8";
    case LexError::InvalidEscape:
      return "invalid escape";
    case LexError::TruncatedUnicodeEscape:
      return "truncated \\u escape";
    case LexError::InvalidUnicodeEscape:
      return "invalid \\u escape";
    case LexError::LoneSurrogate:
      return "lone surrogate";
    case LexError::InvalidNumber:
      return "invalid number";
  }
  // Reached only for a value outside the enumerators.
  return "invalid JSON";
}

LexError lex_string_rest(const char*& p, const char* end, const char* run, std::string& scratch,
                         std::string_view& out) {
  Byte q = reinterpret_cast<Byte>(p);
  const LexError e = string(q, reinterpret_cast<Byte>(end), reinterpret_cast<Byte>(run), scratch, out);
  // p is written back even on failure, so the caller sees where lexing stopped.
  p = reinterpret_cast<const char*>(q);
  return e;
}

}  // namespace talvorine::json
