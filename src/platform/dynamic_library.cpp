#include "platform/dynamic_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include "platform/error.h"

namespace talvorine {

DynamicLibrary DynamicLibrary::open(std::initializer_list<const char*> names) {
  std::string tried;
  std::string last_error;
  for (const char* name : names) {
    if (void* h = ::dlopen(name, RTLD_NOW | RTLD_LOCAL)) return DynamicLibrary(h, name);
    const char* err = ::dlerror();
    last_error = err ? err : "unknown error";
    if (!tried.empty()) tried += ", ";
    tried += name;
  }
  throw Error("failed loading " + tried + ": " + last_error);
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
