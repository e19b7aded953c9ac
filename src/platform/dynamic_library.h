// Libraries loaded on first use rather than at process start, so that a run
// pays only for the heavy dependencies it actually needs.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace talvorine {

class DynamicLibrary {
 public:
  // Throws talvorine::Error to pass a library over (see `open`).
  using Check = std::function<void(const DynamicLibrary&)>;

  // Loads the first of `names` that the dynamic loader finds and, when given,
  // `usable` accepts; a library passed over is unloaded again. A file the
  // loader would take is checked first (on Linux, platform/elf_check.h): a broken one
  // is passed over, and for a bare name the search goes on past it. Throws
  // talvorine::Error naming the libraries and why each one failed otherwise.
  static DynamicLibrary open(std::initializer_list<const char*> names, const Check& usable = nullptr);
  static DynamicLibrary open(const std::vector<std::string>& names, const Check& usable = nullptr);

  // The address of `name`; throws talvorine::Error when it is missing.
  void* symbol(const char* name) const;
  template <class F>
  F function(const char* name) const {
    return reinterpret_cast<F>(symbol(name));
  }

  // The name or path the loader was given.
  const std::string& path() const { return path_; }

  // A loaded library stays for the life of the process: its code may still
  // be referenced by threads or static destructors it registered.
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

 private:
  DynamicLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  void* handle_;
  std::string path_;
};

// The folder that holds the running program ("/usr/bin" for "/usr/bin/x").
std::string executable_dir();

}  // namespace talvorine
