// Helpers shared by the Windows implementations: UTF-8 and the UTF-16 of
// the Windows API, and the executable's own path.
#pragma once

#include <string>
#include <string_view>

namespace talvorine {

// UTF-16 of UTF-8 `text`; an invalid sequence becomes U+FFFD.
std::wstring wide_from_utf8(std::string_view text);

// UTF-8 of UTF-16 `text`. An unpaired surrogate keeps its own three-byte form,
// which is not valid UTF-8, so that text that was not Unicode is still seen
// as such.
std::string utf8_from_wide(std::wstring_view text);

// Whether `handle` (a HANDLE) is a console's.
bool is_console(void* handle);

// The full path of the running executable; empty when the system fails.
std::wstring executable_path();

// os_error_text (platform/error.h) for a failure about the file `name`: the
// system's text with its first insert filled with the name ("%1 is not a
// valid Win32 application."), other inserts left as they stand.
std::string os_error_text_about(int errnum, std::string_view name);

}  // namespace talvorine
