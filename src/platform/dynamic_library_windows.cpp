#include <windows.h>

#include <algorithm>
#include <cwctype>

#include "platform/dynamic_library.h"
#include "platform/dynamic_library_os.h"
#include "platform/error.h"
#include "platform/system_libraries.h"
#include "platform/win32.h"

namespace talvorine {
namespace {

HMODULE module_of(void* handle) { return static_cast<HMODULE>(handle); }

// The folders a DLL and the DLLs it imports are looked for in: its own, the
// program's and the system's; never the working directory or PATH.
constexpr DWORD kSearchFlags =
    LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;

bool is_file(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring system_dir() {
  wchar_t buf[MAX_PATH];
  const UINT n = ::GetSystemDirectoryW(buf, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(buf, n) : std::wstring();
}

std::wstring full_path(const std::wstring& path) {
  const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring out(size, L'\0');
  const DWORD n = ::GetFullPathNameW(path.c_str(), size, out.data(), nullptr);
  if (n == 0 || n >= size) return path;
  out.resize(n);
  return out;
}

std::wstring file_name_of(const std::wstring& path) { return path.substr(path.find_last_of(L"\\/") + 1); }

// The folder of the running program; empty when the system gives no path.
std::wstring program_dir() {
  const std::wstring program = executable_path();
  const std::size_t sep = program.find_last_of(L"\\/");
  return sep == std::wstring::npos ? std::wstring() : program.substr(0, sep);
}

bool same_name(std::wstring a, std::string_view b) {
  std::wstring wide_b = wide_from_utf8(b);
  const auto lower = [](std::wstring& s) {
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return std::towlower(c); });
  };
  lower(a);
  lower(wide_b);
  return a == wide_b;
}

// Why a DLL that is there could not be loaded: ERROR_MOD_NOT_FOUND then means
// that a DLL it imports is missing. ONNX Runtime's are those of the C++
// compiler it was built with, which Windows does not always have.
std::string load_error_text(int err, const std::wstring& path) {
  const std::wstring name = file_name_of(path);
  if (err == ERROR_MOD_NOT_FOUND && is_file(path)) {
    std::string text = "a DLL that it needs is missing";
    if (same_name(name, kOnnxRuntimeLibrary)) {
      text += "; the Microsoft Visual C++ 2015-2022 runtime (x64) may not be installed";
    }
    return text + " (os error " + std::to_string(err) + ")";
  }
  return os_error_text_about(err, utf8_from_wide(name));
}

}  // namespace

namespace dynamic_library_os {

// A path is loaded as it is, made absolute, and named as given. A bare name
// is looked for beside the program, then in the system folder, and loaded by
// the path found: the loader's own search for a bare name would also look in
// the working directory and on PATH, and take a module of that name that is
// already loaded from anywhere.
Attempt load(const std::string& name) {
  Attempt a;
  std::wstring wide = wide_from_utf8(name);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  std::wstring path;
  if (wide.find_first_of(L"\\:") != std::wstring::npos) {
    path = full_path(wide);
    a.file = name;
    if (!is_file(path)) {
      a.reasons = a.file + ": " + os_error_text(ERROR_FILE_NOT_FOUND);
      return a;
    }
  } else {
    const std::wstring dirs[] = {program_dir(), system_dir()};
    for (const std::wstring& dir : dirs) {
      if (!dir.empty() && is_file(dir + L"\\" + wide)) {
        path = dir + L"\\" + wide;
        break;
      }
    }
    if (path.empty()) {
      a.reasons = name + ": not found in " + utf8_from_wide(dirs[0]) + " or " + utf8_from_wide(dirs[1]);
      return a;
    }
    a.file = utf8_from_wide(path);
  }
  a.handle = ::LoadLibraryExW(path.c_str(), nullptr, kSearchFlags);
  if (a.handle == nullptr) a.reasons = a.file + ": " + load_error_text(static_cast<int>(::GetLastError()), path);
  return a;
}

void unload(void* handle) { ::FreeLibrary(module_of(handle)); }

}  // namespace dynamic_library_os

void* DynamicLibrary::symbol(const char* name) const {
  auto p = reinterpret_cast<void*>(::GetProcAddress(module_of(handle_), name));
  if (!p) throw Error("symbol " + std::string(name) + " missing from " + path_);
  return p;
}

std::string executable_dir() {
  const std::wstring dir = program_dir();
  return dir.empty() ? "." : utf8_from_wide(dir);
}

}  // namespace talvorine
