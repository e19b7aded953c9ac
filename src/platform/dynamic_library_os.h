// What the loading of one library asks of the operating system; the search
// over several candidates (dynamic_library.cpp) is the same everywhere.
#pragma once

#include <string>

namespace talvorine::dynamic_library_os {

// One candidate handed to the system's loader.
struct Attempt {
  void* handle = nullptr;  // null when nothing was loaded
  std::string file;        // what was loaded: the name itself, or the path it was found at
  std::string reasons;     // why files were passed over or failed, "; "-separated
};

Attempt load(const std::string& name);
void unload(void* handle);

}  // namespace talvorine::dynamic_library_os

namespace talvorine {

inline void add_reason(std::string& reasons, const std::string& reason) {
  if (reason.empty()) return;
  if (!reasons.empty()) reasons += "; ";
  reasons += reason;
}

}  // namespace talvorine
