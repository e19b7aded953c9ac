#include "platform/dynamic_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include "platform/error.h"

namespace talvorine {

DynamicLibrary DynamicLibrary::open(std::initializer_list<const char*> names, const Check& usable) {
  std::string tried;
  std::string reasons;
  for (const char* name : names) {
    if (!tried.empty()) {
      tried += ", ";
      reasons += "; ";
    }
    tried += name;
    void* h = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
      const char* err = ::dlerror();
      reasons += err ? err : "unknown error";
      continue;
    }
    if (!usable) return DynamicLibrary(h, name);
    try {
      usable(DynamicLibrary(h, name));
      return DynamicLibrary(h, name);
    } catch (const Error& e) {
      // The check only looked it over: nothing refers to it yet.
      ::dlclose(h);
      reasons += std::string(name) + ": " + e.one_line();
    }
  }
  throw Error("failed loading " + tried + ": " + reasons);
}

void* DynamicLibrary::symbol(const char* name) const {
  ::dlerror();
  void* p = ::dlsym(handle_, name);
  if (!p) throw Error("symbol " + std::string(name) + " missing from " + path_);
  return p;
}

std::string executable_dir() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<std::size_t>(n));
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace talvorine
