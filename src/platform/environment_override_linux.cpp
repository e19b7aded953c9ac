/*
 * Overrides a variable through setenv, saving its earlier value first so the destructor can
 * restore it or, when none existed, remove it.
 */
#include <cstdlib>

#include "platform/environment_override.h"
#include "platform/process.h"

namespace talvorine {

EnvironmentOverride::EnvironmentOverride(const char* name, const char* value)
    : name_(name), previous_(environment_value(name)) {
  ::setenv(name, value, 1);
}

EnvironmentOverride::~EnvironmentOverride() {
  if (previous_) {
    ::setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

}  // namespace talvorine
