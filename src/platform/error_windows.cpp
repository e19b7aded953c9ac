#include <windows.h>

#include "platform/error.h"
#include "platform/text.h"
#include "platform/win32.h"

namespace talvorine {

std::string os_error_text(int errnum) {
  wchar_t buf[512];
  const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                   static_cast<DWORD>(errnum), 0, buf, sizeof buf / sizeof buf[0], nullptr);
  // The system's text ends with a line break.
  const std::string text = n > 0 ? std::string(trim_end(utf8_from_wide(std::wstring_view(buf, n))))
                                 : "Unknown error " + std::to_string(errnum);
  return text + " (os error " + std::to_string(errnum) + ")";
}

}  // namespace talvorine
