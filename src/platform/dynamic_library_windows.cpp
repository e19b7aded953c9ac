#include <windows.h>

#include <algorithm>

#include "platform/dynamic_library.h"
#include "platform/dynamic_library_os.h"
#include "platform/error.h"
#include "platform/win32.h"

namespace talvorine {
namespace {

HMODULE module_of(void* handle) { return static_cast<HMODULE>(handle); }

}  // namespace

namespace dynamic_library_os {

Attempt load(const std::string& name) {
  Attempt a;
  a.file = name;
  // The loader takes backslashes only; a bare name is looked for next to
  // the executable first.
  std::wstring wide = wide_from_utf8(name);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  a.handle = ::LoadLibraryW(wide.c_str());
  if (a.handle == nullptr) a.reasons = name + ": " + os_error_text(static_cast<int>(::GetLastError()));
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
  const std::wstring path = executable_path();
  const std::size_t sep = path.find_last_of(L"\\/");
  return sep == std::wstring::npos ? "." : utf8_from_wide(path.substr(0, sep));
}

}  // namespace talvorine
