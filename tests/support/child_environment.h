// The environment a child started by run() gets; shared by the systems' harnesses.
#pragma once

#include <string>
#include <vector>

#include "support/process.h"

namespace talvorine::testing {

// `current` ("NAME=value" strings) with the changes `o` asks for, one
// "NAME=value" per name, sorted by name. Names compare without ASCII case when
// `names_ignore_case` (Windows); a leading '=' belongs to the name there
// ("=C:=C:\dir").
std::vector<std::string> child_environment(const std::vector<std::string>& current, const RunOptions& o,
                                           bool names_ignore_case);

}  // namespace talvorine::testing
