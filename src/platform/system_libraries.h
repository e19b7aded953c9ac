// The shared libraries that are loaded on first use, found by the names that
// this system's builds of them have.
#pragma once

#include "platform/dynamic_library.h"

namespace talvorine {

// Oniguruma; throws talvorine::Error when none can be loaded.
DynamicLibrary open_oniguruma();

}  // namespace talvorine
