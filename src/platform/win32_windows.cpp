/*
 * Windows conversions between UTF-8 and UTF-16, console checks and the executable path;
 * utf8_from_wide runs the shared Utf16Decoder over the whole text at once.
 */
#include "platform/win32.h"

#include <windows.h>

#include <climits>

#include "platform/utf16_decoder.h"

namespace talvorine {

std::wstring wide_from_utf8(std::string_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int size = static_cast<int>(text.size());
  // The first call, with no buffer, only measures the UTF-16 length; the second fills a string of
  // exactly that size.
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), n);
  return out;
}

std::string utf8_from_wide(std::wstring_view text) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  std::string out;
  out.reserve(text.size());
  Utf16Decoder decoder;
  decoder.decode(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()), out);
  decoder.finish(out);
  return out;
}

bool is_console(void* handle) {
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) != 0;
}

std::wstring executable_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // A count equal to the buffer size means truncation; only a smaller count is the whole path.
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);  // cut short: try a larger buffer
  }
}

}  // namespace talvorine
