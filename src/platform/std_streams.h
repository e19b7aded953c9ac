// Standard input, output and error as the operating system offers them:
// unbuffered, byte for byte, with the system's own error numbers.
#pragma once

#include <string_view>

namespace talvorine {

// The descriptor of standard input, for read_descriptor (platform/file_read.h).
inline constexpr int kStdinDescriptor = 0;

enum class StdStream { Out, Err };

// Writes every byte; returns 0, or the system's error number (for
// os_error_text) of the write that failed.
int write_std_stream(StdStream stream, std::string_view bytes);

// Whether standard output is a terminal (on Windows, a console).
bool stdout_is_terminal();

}  // namespace talvorine
