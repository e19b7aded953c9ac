#include "platform/system_libraries.h"

namespace talvorine {

// The name libtool gives the DLL, then the one of a CMake build.
DynamicLibrary open_oniguruma() { return DynamicLibrary::open({"libonig-5.dll", "libonig.dll"}); }

}  // namespace talvorine
