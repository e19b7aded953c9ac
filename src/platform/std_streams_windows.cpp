#include "platform/std_streams.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32.h"

namespace talvorine {
namespace {

HANDLE handle_of(StdStream stream) {
  return ::GetStdHandle(stream == StdStream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool is_console(HANDLE h) {
  DWORD mode = 0;
  return ::GetConsoleMode(h, &mode) != 0;
}

// One call writes at most this much.
constexpr std::size_t kMaxWrite = 1 << 20;

// A console takes UTF-16: UTF-8 would show as the code page's characters.
int write_console(HANDLE h, std::string_view bytes) {
  const std::wstring wide = wide_from_utf8(bytes);
  std::wstring_view rest = wide;
  while (!rest.empty()) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min(rest.size(), kMaxWrite));
    if (!::WriteConsoleW(h, rest.data(), chunk, &written, nullptr)) return static_cast<int>(::GetLastError());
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
  if (is_console(h)) return write_console(h, bytes);
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min(bytes.size(), kMaxWrite));
    if (!::WriteFile(h, bytes.data(), chunk, &written, nullptr)) return static_cast<int>(::GetLastError());
    if (written == 0) return ERROR_WRITE_FAULT;
    bytes.remove_prefix(written);
  }
  return 0;
}

bool stdout_is_terminal() { return is_console(handle_of(StdStream::Out)); }

}  // namespace talvorine
