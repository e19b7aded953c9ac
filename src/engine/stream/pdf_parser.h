// Plain text of a PDF document held in memory, on poppler.
#pragma once

#include <string>
#include <string_view>

namespace talvorine {

// The words of every readable page, in page order, joined by single spaces.
// A page that cannot be read is left out; a document without text gives "".
// Throws talvorine::Error "Failed to load PDF bytes with poppler" (with the
// reader's own complaint as its cause) when the bytes are not a PDF that
// can be opened without a password. Nothing is read from or written to disk,
// and poppler's diagnostics are never printed.
std::string extract_pdf_text(std::string_view bytes);

// Splits `text` (valid UTF-8) at every White_Space character, drops empty
// pieces and joins the rest with one U+0020.
std::string join_words(std::string_view text);

}  // namespace talvorine
