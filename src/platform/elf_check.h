// Whether a file may be handed to the dynamic loader (Linux: an ELF shared
// object). The loader maps a truncated copy of a library without complaint and
// then faults on the first page past its end, and opening a FIFO blocks it
// forever; files like these are refused here instead.
#pragma once

#include <string>

namespace talvorine {

// Why the file at `path` must not be loaded, or empty when it may be: it must
// be a regular file holding a shared object for this machine, whose ELF header,
// program headers and segments all lie inside the file. Reads the headers
// without blocking and never maps the file.
std::string elf_library_problem(const std::string& path);

}  // namespace talvorine
