// A variable of this process's environment, set for a while.
#pragma once

#include <optional>
#include <string>

namespace talvorine {

// Sets environment variable `name` to `value` for this process only and, when
// it goes, puts back what was there before (the old value, or no variable).
// Child processes started meanwhile would inherit it; the program starts none.
// The environment belongs to the whole process: use this only while no other
// thread reads it.
class EnvironmentOverride {
 public:
  EnvironmentOverride(const char* name, const char* value);
  ~EnvironmentOverride();
  EnvironmentOverride(const EnvironmentOverride&) = delete;
  EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace talvorine
