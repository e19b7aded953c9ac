#include "platform/dynamic_library.h"

#include <algorithm>

#include "platform/dynamic_library_os.h"
#include "platform/error.h"

namespace talvorine {

DynamicLibrary DynamicLibrary::open(std::initializer_list<const char*> names, const Check& usable) {
  return open(std::vector<std::string>(names.begin(), names.end()), usable);
}

DynamicLibrary DynamicLibrary::open(const std::vector<std::string>& names, const Check& usable) {
  std::string tried;
  std::string reasons;
  std::vector<std::string> files;
  for (const std::string& name : names) {
    dynamic_library_os::Attempt a = dynamic_library_os::load(name);
    // A name that leads to a file already tried (a bare name found beside the
    // program, and then that file's path) adds nothing.
    if (!a.file.empty() && std::find(files.begin(), files.end(), a.file) != files.end()) {
      if (a.handle != nullptr) dynamic_library_os::unload(a.handle);
      continue;
    }
    if (!a.file.empty()) files.push_back(a.file);
    if (!tried.empty()) tried += ", ";
    tried += name;
    add_reason(reasons, a.reasons);
    if (a.handle == nullptr) continue;
    if (!usable) return DynamicLibrary(a.handle, a.file);
    try {
      usable(DynamicLibrary(a.handle, a.file));
      return DynamicLibrary(a.handle, a.file);
    } catch (const Error& e) {
      // The check only looked it over: nothing refers to it yet.
      dynamic_library_os::unload(a.handle);
      add_reason(reasons, a.file + ": " + e.one_line());
    }
  }
  throw Error("failed loading " + tried + ": " + reasons);
}

}  // namespace talvorine
