/*
 * Linux names for the loaded libraries, and the program's own library folder beside its bin
 * folder.
 */
#include "platform/system_libraries.h"

namespace talvorine {

DynamicLibrary open_oniguruma() { return DynamicLibrary::open({"libonig.so.5", "libonig.so"}); }

DynamicLibrary open_curl() { return DynamicLibrary::open({"libcurl.so.4"}); }

const char* const kPdfReaderModule = "libtalvorine_pdf_reader.so";
const char* const kOnnxRuntimeLibrary = "libonnxruntime.so.1";

std::string own_library_path(std::string_view file) {
  return executable_dir() + "/../lib/talvorine-terminal/" + std::string(file);
}

}  // namespace talvorine
