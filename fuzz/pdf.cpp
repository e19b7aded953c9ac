// Fuzzes PDF text extraction on arbitrary bytes (seeded with the generated
// fixtures), and the crore-amount scanner on the text it yields.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/stream/filing_stream.h"
#include "engine/stream/pdf_parser.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string text;
  try {
    text = talvorine::extract_pdf_text(bytes);
  } catch (const talvorine::Error&) {
    text = std::string(bytes);  // the filing stream falls back to other text
  }
  // Joined words: no white space at either end, never two spaces in a row.
  const std::string joined = talvorine::join_words(text);
  if (!joined.empty() && (joined.front() == ' ' || joined.back() == ' ')) std::abort();
  if (joined.find("  ") != std::string::npos) std::abort();
  if (talvorine::join_words(joined) != joined) std::abort();
  (void)talvorine::extract_crore_amount(text);
  return 0;
}
