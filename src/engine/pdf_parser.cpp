#include "engine/pdf_parser.h"

#include <climits>
#include <memory>
#include <mutex>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include "engine/unicode_chars.h"
#include "platform/error.h"

namespace talvorine {
namespace {

constexpr const char* kLoadFailure = "Failed to load PDF bytes with poppler";

// poppler reports its complaints only through one process-wide callback. It
// runs on the thread doing the work, so a thread-local slot lets a load keep
// its own last complaint; everything else poppler says is dropped.
thread_local std::string* t_complaint = nullptr;

void keep_last_complaint(const std::string& message, void*) {
  if (t_complaint != nullptr) *t_complaint = message;
}

void silence_poppler() {
  static std::once_flag once;
  std::call_once(once, [] { poppler::set_debug_error_function(keep_last_complaint, nullptr); });
}

std::unique_ptr<poppler::document> load(std::string_view bytes) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    throw Error(kLoadFailure, {"the document is larger than poppler can read"});
  }
  std::string complaint;
  t_complaint = &complaint;
  // load_from_raw_data reads `bytes` in place; they outlive the document here.
  std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  t_complaint = nullptr;
  if (!doc) {
    throw Error(kLoadFailure, {complaint.empty() ? "not a readable PDF document" : complaint});
  }
  if (doc->is_locked()) throw Error(kLoadFailure, {"the document is encrypted with a password"});
  return doc;
}

}  // namespace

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
      const unicode::Decoded d = unicode::decode_at(text, i);
      len = d.len;
      space = unicode::is_white_space(d.cp);
    }
    if (space) {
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
  silence_poppler();
  const std::unique_ptr<poppler::document> doc = load(bytes);
  std::string collected;
  const int pages = doc->pages();
  for (int i = 0; i < pages; ++i) {
    const std::unique_ptr<poppler::page> page(doc->create_page(i));
    if (!page) continue;  // a page that cannot be read is skipped, nothing appended
    const poppler::byte_array utf8 =
        page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
    collected.append(utf8.begin(), utf8.end());
    collected.push_back('\n');
  }
  return join_words(collected);
}

}  // namespace talvorine
