#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <vector>

#include "platform/dynamic_library.h"
#include "platform/dynamic_library_os.h"
#include "platform/elf_check.h"
#include "platform/error.h"

namespace talvorine {
namespace {

// The folders the dynamic loader searches for a bare library name, in its
// order: LD_LIBRARY_PATH, the program's run path, the default folders. (Its
// cache, consulted before the default folders, is not among them.)
std::vector<std::string> search_dirs() {
  void* self = ::dlopen(nullptr, RTLD_LAZY);
  if (self == nullptr) return {};
  std::vector<std::string> dirs;
  Dl_serinfo size{};
  if (::dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0) {
    std::vector<std::max_align_t> storage(size.dls_size / sizeof(std::max_align_t) + 1);
    auto* info = reinterpret_cast<Dl_serinfo*>(storage.data());
    *info = size;
    if (::dlinfo(self, RTLD_DI_SERINFO, info) == 0) {
      for (unsigned i = 0; i < info->dls_cnt; ++i) dirs.emplace_back(info->dls_serpath[i].dls_name);
    }
  }
  ::dlclose(self);
  return dirs;
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// What the dynamic loader is handed for one candidate name.
struct Target {
  std::string file;    // empty when nothing may be handed over
  std::string reason;  // the files passed over and why, "; "-separated
};

// A path is checked as it is. For a bare name the first file the loader's
// search would take is checked; a broken one is passed over and the search
// goes on. The name itself is handed over when the loader takes the checked
// file anyway, or finds none (its cache may still know the name).
Target target_for(const std::string& name) {
  Target t;
  if (name.find('/') != std::string::npos) {
    const std::string problem = exists(name) ? elf_library_problem(name) : "";
    if (problem.empty()) {
      t.file = name;  // a missing one is the loader's to report
    } else {
      t.reason = name + ": " + problem;
    }
    return t;
  }
  for (const std::string& dir : search_dirs()) {
    const std::string path = dir + "/" + name;
    if (!exists(path)) continue;  // the loader looks on
    const std::string problem = elf_library_problem(path);
    if (problem.empty()) {
      t.file = t.reason.empty() ? name : path;
      return t;
    }
    add_reason(t.reason, path + ": " + problem);
  }
  if (t.reason.empty()) t.file = name;
  return t;
}

}  // namespace

namespace dynamic_library_os {

Attempt load(const std::string& name) {
  Attempt a;
  const Target target = target_for(name);
  a.reasons = target.reason;
  if (target.file.empty()) return a;
  a.file = target.file;
  a.handle = ::dlopen(target.file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (a.handle == nullptr) {
    const char* err = ::dlerror();
    add_reason(a.reasons, err ? foreign_message(err) : "unknown error");
  }
  return a;
}

void unload(void* handle) { ::dlclose(handle); }

}  // namespace dynamic_library_os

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
