/*
 * Turns PDF bytes into a single line of text: the platform reader returns the page texts, and
 * join_words collapses each white-space run into one space. A reader failure is rethrown with
 * added context.
 */
#include "engine/stream/pdf_parser.h"

#include "platform/error.h"
#include "platform/pdf_reader.h"
#include "platform/text.h"
#include "platform/unicode.h"

namespace talvorine {

std::string join_words(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  bool pending_space = false;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t len = 1;
    bool space;
    if (c < 0x80) {
      space = unicode::is_white_space(c);
    } else {
      const Utf8Char d = decode_utf8_at(text, i);
      len = d.len;
      space = unicode::is_white_space(d.cp);
    }
    if (space) {
      // Set only once text exists, so the result never starts with a space, and a trailing run is
      // never written.
      pending_space = !out.empty();
    } else {
      if (pending_space) out.push_back(' ');
      pending_space = false;
      out.append(text.data() + i, len);
    }
    i += len;
  }
  return out;
}

std::string extract_pdf_text(std::string_view bytes) {
  std::string pages;
  try {
    pages = read_pdf_page_texts(bytes);
  } catch (const Error& e) {
    throw e.context("Failed to load PDF bytes with poppler");
  }
  return join_words(pages);
}

}  // namespace talvorine
