#include "platform/system_libraries.h"

namespace talvorine {

// The DLLs the program ships beside itself, by the names they have there
// (platform/dynamic_library_windows.cpp looks for a bare name only beside the
// program and in the system folder).
DynamicLibrary open_oniguruma() { return DynamicLibrary::open({"libonig.dll"}); }
DynamicLibrary open_curl() { return DynamicLibrary::open({"libcurl.dll"}); }

const char* const kPdfReaderModule = "talvorine_pdf_reader.dll";
const char* const kOnnxRuntimeLibrary = "onnxruntime.dll";

std::string own_library_path(std::string_view file) { return executable_dir() + "\\" + std::string(file); }

}  // namespace talvorine
