// Page texts of a PDF document held in memory, read by poppler.
//
// poppler and the two dozen libraries it pulls in cost every process
// noticeable start-up time, and only PDF attachments need them, so they live
// in a small module (libtalvorine_pdf_reader.so, built next to the
// executable) that is loaded on the first call.
#pragma once

#include <string>
#include <string_view>

namespace talvorine {

// The plain text of every page that poppler can read, in page order, each
// followed by one line feed; pages that cannot be read contribute nothing.
// Throws talvorine::Error with poppler's complaint when the bytes are not a
// PDF that opens without a password, or when the reader module cannot be
// loaded. poppler's own diagnostics never reach the console.
std::string read_pdf_page_texts(std::string_view bytes);

}  // namespace talvorine
