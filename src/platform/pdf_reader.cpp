/*
 * Loads the PDF reader module once per process and passes each request to its one entry point. A
 * failed load, or a nonzero status from the module, becomes an Error carrying the message text.
 */
#include "platform/pdf_reader.h"

#include <cstdlib>
#include <memory>

#include "platform/error.h"
#include "platform/system_libraries.h"

namespace talvorine {
namespace {

// The module's one entry point (see pdf_reader/poppler_module.cpp).
using PageTextsFn = int (*)(const char* data, std::size_t size, char** out, std::size_t* out_len);

struct ReaderModule {
  PageTextsFn page_texts = nullptr;
  std::string load_error;
};

// In the program's own library folder (platform/system_libraries.h).
ReaderModule open_module() {
  ReaderModule module;
  try {
    // The library is static, so it stays loaded for the process's life and the looked-up function
    // pointer stays valid.
    static const DynamicLibrary lib = DynamicLibrary::open({own_library_path(kPdfReaderModule)});
    module.page_texts = lib.function<PageTextsFn>("talvorine_pdf_page_texts");
  } catch (const Error& e) {
    module.load_error = e.message();
  }
  return module;
}

}  // namespace

std::string read_pdf_page_texts(std::string_view bytes) {
  // Initialised once. A failed load is kept with its message, so every later call throws the same
  // Error without trying to load again.
  static const ReaderModule module = open_module();
  if (module.page_texts == nullptr) throw Error("the PDF reader is not available: " + module.load_error);
  char* out = nullptr;
  std::size_t len = 0;
  const int status = module.page_texts(bytes.data(), bytes.size(), &out, &len);
  // The module hands back memory from malloc, so it is freed with free on every path, including
  // the throw below.
  const std::unique_ptr<char, decltype(&std::free)> owned(out, &std::free);
  std::string text(out != nullptr ? out : "", out != nullptr ? len : 0);
  if (status != 0) throw Error(foreign_message(text));
  return text;
}

}  // namespace talvorine
