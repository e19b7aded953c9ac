// Prints the lines of a report, in order, each as one whole console line.
#pragma once

#include <string>
#include <vector>

#include "platform/console.h"

namespace talvorine {

inline void print_lines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) println(line);
}

}  // namespace talvorine
