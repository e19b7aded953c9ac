#include <windows.h>

#include "platform/error.h"
#include "platform/text.h"
#include "platform/win32.h"

namespace talvorine {
namespace {

// `text` with each "%1" insert (and a "!format!" after it) replaced by `name`.
// The text was formatted without arguments, so no insert can read one; the
// inserts of other numbers are left as they stand.
std::string fill_first_insert(std::string text, std::string_view name) {
  for (std::size_t at = 0; (at = text.find("%1", at)) != std::string::npos;) {
    std::size_t end = at + 2;
    if (end < text.size() && text[end] >= '0' && text[end] <= '9') {  // %10 to %19
      at = end;
      continue;
    }
    if (end < text.size() && text[end] == '!') {
      const std::size_t close = text.find('!', end + 1);
      if (close != std::string::npos) end = close + 1;
    }
    text.replace(at, end - at, name);
    at += name.size();
  }
  return text;
}

}  // namespace

std::string os_error_text_about(int errnum, std::string_view name) {
  wchar_t buf[512];
  const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                   static_cast<DWORD>(errnum), 0, buf, sizeof buf / sizeof buf[0], nullptr);
  // The system's text ends with a line break.
  std::string text = n > 0 ? std::string(trim_end(utf8_from_wide(std::wstring_view(buf, n))))
                           : "Unknown error " + std::to_string(errnum);
  if (!name.empty()) text = fill_first_insert(std::move(text), name);
  return text + " (os error " + std::to_string(errnum) + ")";
}

std::string os_error_text(int errnum) { return os_error_text_about(errnum, {}); }

}  // namespace talvorine
