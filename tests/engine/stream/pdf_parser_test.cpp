// PDF text extraction on generated fixtures, and the white-space joining.
#include "engine/stream/pdf_parser.h"

#include <gtest/gtest.h>

#include "engine/pdf_fixtures.h"
#include "platform/error.h"

namespace talvorine {
namespace {

// Every run of Unicode White_Space must become one blank, with leading and trailing runs dropped,
// so empty or all-blank input gives "". The runs tested are ASCII blanks, tabs, CR, LF, VT and
// form feeds, no-break, ideographic and the General Punctuation spaces, and line and paragraph
// separators. Zero-width characters are not White_Space and are kept.
TEST(JoinWords, SplitsAtEveryWhiteSpaceCharacter) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Order  win\nRs 500\tcrore\n", "Order win Rs 500 crore"},
      {"no\u00a0break", "no break"},
      {"page one\n\fpage two\n\f", "page one page two"},
      {"  \r\n\v lead and trail \u3000", "lead and trail"},
      {"a\u0085b\u1680c\u2000d\u200ae\u2028f\u2029g\u202fh\u205fi", "a b c d e f g h i"},
      {"zero\u200bwidth\u180emongolian", "zero\u200bwidth\u180emongolian"},  // not White_Space
      {"é ü\t中文", "é ü 中文"},
      {"", ""},
      {" \n\t ", ""},
  };
  // Streaming the raw input into the failure message shows which case broke.
  for (const Case& c : cases) EXPECT_EQ(join_words(c.in), c.out) << c.in;
}

// A byte that is not valid UTF-8 is not a separator. It stays inside its word as it is, and so
// does a lone lead byte at the very end.
TEST(JoinWords, InvalidUtf8IsKeptAsWordBytes) { EXPECT_EQ(join_words("a\xff b\xe2"), "a\xff b\xe2"); }

// Capturing stderr around the call checks that extraction writes nothing there, as well as the
// page order of the joined text.
TEST(ExtractPdfText, JoinsThePagesInOrder) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(extract_pdf_text(pdf_fixture("multipage.pdf")), "Order win Rs 500 crore no break");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The page that cannot be decoded is left out, and the pages around it still join with one blank.
// The empty stderr shows that the library's own diagnostics are kept off the console.
TEST(ExtractPdfText, SkipsAPageWhoseContentCannotBeDecoded) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(extract_pdf_text(pdf_fixture("corrupt_page.pdf")), "First readable page Last readable page");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "poppler must stay quiet";
}

// A PDF with no text layer gives an empty string and does not throw.
TEST(ExtractPdfText, DocumentWithoutTextIsEmptyNotAnError) {
  EXPECT_EQ(extract_pdf_text(pdf_fixture("blank.pdf")), "");
}

// Only the ends of the long text are checked: the first and last numbered words keep their leading
// accented character whole, and the words stay in order.
TEST(ExtractPdfText, KeepsMultiByteCharacters) {
  const std::string text = extract_pdf_text(pdf_fixture("accented.pdf"));
  EXPECT_TRUE(text.starts_with("é000000000 é000000001 "));
  EXPECT_TRUE(text.ends_with(" é000000059"));
}

// Foreign bytes, encryption, truncation, an empty buffer and a bare header must all throw one
// Error. It has a fixed message and exactly one non-empty cause that carries the library's reason,
// and stderr must stay empty.
TEST(ExtractPdfText, UnreadableDocumentsFailWithTheReadersComplaint) {
  const std::string multipage = pdf_fixture("multipage.pdf");
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"not a PDF", pdf_fixture("not_a_pdf.bin")},
      {"encrypted with a user password", pdf_fixture("encrypted.pdf")},
      {"truncated after the header", pdf_fixture("truncated.pdf")},
      {"empty", ""},
      {"header only", "%PDF-1.4\n"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    try {
      const std::string text = extract_pdf_text(c.bytes);
      // Reached only when nothing was thrown; the parsed text is printed so the failure shows what
      // came out.
      ADD_FAILURE() << c.name << " gave text: " << text;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), "Failed to load PDF bytes with poppler") << c.name;
      ASSERT_EQ(e.causes().size(), 1U) << c.name;
      EXPECT_FALSE(e.causes()[0].empty()) << c.name;
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.name;
  }
}

}  // namespace
}  // namespace talvorine
