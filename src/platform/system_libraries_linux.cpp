#include "platform/system_libraries.h"

namespace talvorine {

DynamicLibrary open_oniguruma() { return DynamicLibrary::open({"libonig.so.5", "libonig.so"}); }

}  // namespace talvorine
