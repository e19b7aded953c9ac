// The poppler side of the PDF reader, built as a module that the program
// loads on first use (see platform/pdf_reader.h). Its one C entry point
// never lets an exception out.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

namespace {

// poppler reports its complaints only through one process-wide callback. It
// runs on the thread doing the work, so a thread-local slot lets a load keep
// its own last complaint; everything else poppler says is dropped.
thread_local std::string* t_complaint = nullptr;

void keep_last_complaint(const std::string& message, void*) {
  if (t_complaint != nullptr) *t_complaint = message;
}

// Page texts joined, or throws the complaint as a std::string.
std::string page_texts(const char* data, std::size_t size) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { poppler::set_debug_error_function(keep_last_complaint, nullptr); });
  if (size > static_cast<std::size_t>(INT_MAX)) throw std::string("the document is larger than poppler can read");

  std::string complaint;
  t_complaint = &complaint;
  // load_from_raw_data reads `data` in place; the caller keeps it alive
  // until this function returns.
  const std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(data, static_cast<int>(size)));
  t_complaint = nullptr;
  if (!doc) throw complaint.empty() ? std::string("not a readable PDF document") : complaint;
  if (doc->is_locked()) throw std::string("the document is encrypted with a password");

  std::string collected;
  const int pages = doc->pages();
  for (int i = 0; i < pages; ++i) {
    const std::unique_ptr<poppler::page> page(doc->create_page(i));
    if (!page) continue;  // a page that cannot be read adds nothing, not even its line feed
    const poppler::byte_array utf8 = page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
    collected.append(utf8.begin(), utf8.end());
    collected.push_back('\n');
  }
  return collected;
}

// Hands `text` to the caller in memory from malloc (freed with free).
void hand_over(const std::string& text, char** out, std::size_t* out_len) {
  *out = static_cast<char*>(std::malloc(text.size() + 1));
  if (*out == nullptr) {
    *out_len = 0;
    return;
  }
  std::memcpy(*out, text.data(), text.size());
  (*out)[text.size()] = '\0';
  *out_len = text.size();
}

}  // namespace

// Returns 0 with the page texts in *out, or 1 with poppler's complaint in *out.
extern "C" __attribute__((visibility("default"))) int talvorine_pdf_page_texts(const char* data, std::size_t size,
                                                                               char** out, std::size_t* out_len) {
  try {
    hand_over(page_texts(data, size), out, out_len);
    return 0;
  } catch (const std::string& complaint) {
    hand_over(complaint, out, out_len);
  } catch (const std::exception& e) {
    hand_over(e.what(), out, out_len);
  }
  return 1;
}
