#include "platform/system_libraries.h"

namespace talvorine {

// The name libtool gives the DLL, then the one of a CMake build.
DynamicLibrary open_oniguruma() { return DynamicLibrary::open({"libonig-5.dll", "libonig.dll"}); }
DynamicLibrary open_curl() { return DynamicLibrary::open({"libcurl-4.dll", "libcurl.dll"}); }

const char* const kPdfReaderModule = "talvorine_pdf_reader.dll";
const char* const kOnnxRuntimeLibrary = "onnxruntime.dll";

std::string own_library_path(std::string_view file) { return executable_dir() + "\\" + std::string(file); }

}  // namespace talvorine
