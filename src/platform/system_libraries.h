// The shared libraries that are loaded on first use, found by the names that
// this system's builds of them have, and the folder of the program's own.
#pragma once

#include <string>
#include <string_view>

#include "platform/dynamic_library.h"

namespace talvorine {

// Oniguruma; throws talvorine::Error when none can be loaded.
DynamicLibrary open_oniguruma();

// libcurl; throws talvorine::Error when none can be loaded.
DynamicLibrary open_curl();

// The file names of the PDF reader module and of ONNX Runtime.
extern const char* const kPdfReaderModule;
extern const char* const kOnnxRuntimeLibrary;

// Where the program keeps a library of its own (the PDF reader module, the
// ONNX Runtime it ships with): `file` in <prefix>/lib/talvorine-terminal for
// <prefix>/bin/talvorine-terminal on Linux (the build tree keeps that
// layout), beside the program on Windows.
std::string own_library_path(std::string_view file);

}  // namespace talvorine
