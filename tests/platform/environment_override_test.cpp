#include "platform/environment_override.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/process.h"
#include "support/test_system.h"

namespace talvorine {
namespace {

// The variable holds the new value while the override lives, and afterwards
// what it held before: the same value, or no variable at all.
TEST(EnvironmentOverride, SetsForItsScopeAndPutsBackWhatWasThere) {
  const char* name = "TALVORINE_TEST_OVERRIDDEN";
  for (const std::optional<std::string>& before :
       {std::optional<std::string>(), std::optional<std::string>("0"), std::optional<std::string>("yes please")}) {
    SCOPED_TRACE(before.value_or("(unset)"));
    if (before) {
      testing::set_env(name, *before);
    } else {
      testing::unset_env(name);
    }
    {
      const EnvironmentOverride override(name, "1");
      EXPECT_EQ(environment_value(name), "1");
    }
    EXPECT_EQ(environment_value(name), before);
  }
  testing::unset_env(name);
}

}  // namespace
}  // namespace talvorine
