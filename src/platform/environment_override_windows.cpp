#include <windows.h>

#include "platform/environment_override.h"
#include "platform/process.h"
#include "platform/win32.h"

namespace talvorine {

// The process's environment block, as GetEnvironmentVariableW reads it (and
// as a child process gets it); a C runtime's own copy for getenv stays as it
// was.
EnvironmentOverride::EnvironmentOverride(const char* name, const char* value)
    : name_(name), previous_(environment_value(name)) {
  ::SetEnvironmentVariableW(wide_from_utf8(name).c_str(), wide_from_utf8(value).c_str());
}

EnvironmentOverride::~EnvironmentOverride() {
  ::SetEnvironmentVariableW(wide_from_utf8(name_).c_str(), previous_ ? wide_from_utf8(*previous_).c_str() : nullptr);
}

}  // namespace talvorine
