#include <windows.h>

#include <algorithm>

#include "platform/dynamic_library.h"
#include "platform/error.h"
#include "platform/win32.h"

namespace talvorine {
namespace {

HMODULE module_of(void* handle) { return static_cast<HMODULE>(handle); }

}  // namespace

DynamicLibrary DynamicLibrary::open(std::initializer_list<const char*> names, const Check& usable) {
  std::string tried;
  std::string reasons;
  for (const char* name : names) {
    if (!tried.empty()) {
      tried += ", ";
      reasons += "; ";
    }
    tried += name;
    // The loader takes backslashes only; a bare name is looked for next to
    // the executable first.
    std::wstring wide = wide_from_utf8(name);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    HMODULE h = ::LoadLibraryW(wide.c_str());
    if (h == nullptr) {
      reasons += std::string(name) + ": " + os_error_text(static_cast<int>(::GetLastError()));
      continue;
    }
    if (!usable) return DynamicLibrary(h, name);
    try {
      usable(DynamicLibrary(h, name));
      return DynamicLibrary(h, name);
    } catch (const Error& e) {
      // The check only looked it over: nothing refers to it yet.
      ::FreeLibrary(h);
      reasons += std::string(name) + ": " + e.one_line();
    }
  }
  throw Error("failed loading " + tried + ": " + reasons);
}

void* DynamicLibrary::symbol(const char* name) const {
  auto p = reinterpret_cast<void*>(::GetProcAddress(module_of(handle_), name));
  if (!p) throw Error("symbol " + std::string(name) + " missing from " + path_);
  return p;
}

std::string executable_dir() {
  const std::wstring path = executable_path();
  const std::size_t sep = path.find_last_of(L"\\/");
  return sep == std::wstring::npos ? "." : utf8_from_wide(path.substr(0, sep));
}

}  // namespace talvorine
