#include "platform/pdf_reader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/error.h"

namespace talvorine {
namespace {

// The module's one entry point (see pdf_reader/poppler_module.cpp).
using PageTextsFn = int (*)(const char* data, std::size_t size, char** out, std::size_t* out_len);

constexpr const char* kModuleName = "libtalvorine_pdf_reader.so";

std::string executable_dir() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  const std::string exe(path, static_cast<std::size_t>(n));
  return exe.substr(0, exe.rfind('/'));
}

struct ReaderModule {
  PageTextsFn page_texts = nullptr;
  std::string load_error;
};

// Next to the executable first; programs run from the build tree (tests,
// benchmarks) fall back to where the build put the module.
ReaderModule open_module() {
  ReaderModule module;
  for (const std::string& path : {executable_dir() + "/" + kModuleName, std::string(TALVORINE_PDF_READER_BUILD_PATH)}) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      module.load_error = ::dlerror();
      continue;
    }
    module.page_texts = reinterpret_cast<PageTextsFn>(::dlsym(handle, "talvorine_pdf_page_texts"));
    if (module.page_texts != nullptr) return module;
    module.load_error = std::string(path) + ": no entry point talvorine_pdf_page_texts";
  }
  return module;
}

}  // namespace

std::string read_pdf_page_texts(std::string_view bytes) {
  static const ReaderModule module = open_module();
  if (module.page_texts == nullptr) throw Error("the PDF reader is not available: " + module.load_error);
  char* out = nullptr;
  std::size_t len = 0;
  const int status = module.page_texts(bytes.data(), bytes.size(), &out, &len);
  const std::unique_ptr<char, decltype(&std::free)> owned(out, &std::free);
  std::string text(out != nullptr ? out : "", out != nullptr ? len : 0);
  if (status != 0) throw Error(std::move(text));
  return text;
}

}  // namespace talvorine
