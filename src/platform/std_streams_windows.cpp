#include "platform/std_streams.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32.h"

namespace talvorine {
namespace {

HANDLE handle_of(StdStream stream) {
  return ::GetStdHandle(stream == StdStream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

// One call writes at most this much.
constexpr std::size_t kMaxWrite = 1 << 20;

// Writes `rest` in chunks with `write` (WriteFile or WriteConsoleW); 0, or the
// system's error number.
template <class Char, class Write>
int write_chunks(std::basic_string_view<Char> rest, Write write) {
  while (!rest.empty()) {
    DWORD written = 0;
    if (!write(rest.data(), static_cast<DWORD>(std::min(rest.size(), kMaxWrite)), &written)) {
      return static_cast<int>(::GetLastError());
    }
    if (written == 0) return ERROR_WRITE_FAULT;
    rest.remove_prefix(written);
  }
  return 0;
}

}  // namespace

int write_std_stream(StdStream stream, std::string_view bytes) {
  HANDLE h = handle_of(stream);
  // A process started without the stream (a GUI parent): the bytes go nowhere.
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return 0;
  if (is_console(h)) {
    // A console takes UTF-16: UTF-8 would show as the code page's characters.
    const std::wstring wide = wide_from_utf8(bytes);
    return write_chunks(std::wstring_view(wide), [h](const wchar_t* data, DWORD size, DWORD* written) {
      return ::WriteConsoleW(h, data, size, written, nullptr);
    });
  }
  return write_chunks(bytes, [h](const char* data, DWORD size, DWORD* written) {
    return ::WriteFile(h, data, size, written, nullptr);
  });
}

bool stdout_is_terminal() { return is_console(handle_of(StdStream::Out)); }

}  // namespace talvorine
