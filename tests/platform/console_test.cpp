#include "platform/console.h"

#include <gtest/gtest.h>

namespace talvorine {
namespace {

TEST(Console, ColourDecisionOrder) {
  struct Case {
    const char* force;
    const char* no_color;
    const char* clicolor;
    bool tty;
    bool want;
  } cases[] = {
      {nullptr, nullptr, nullptr, false, false},                                   // redirected to a file
      {nullptr, nullptr, nullptr, true, true},   {"1", "", nullptr, false, true},  // force beats NO_COLOR
      {"0", "", nullptr, true, false},  // "0" does not force; NO_COLOR decides
      {"0", nullptr, nullptr, true, true},       {"", nullptr, nullptr, false, true},  // set to empty text still forces
      {nullptr, "", nullptr, true, false},                                             // NO_COLOR empty disables
      {nullptr, "0", nullptr, true, false},      {nullptr, nullptr, "0", true, false},
      {nullptr, nullptr, "1", true, true},  // any other CLICOLOR behaves as unset
      {nullptr, nullptr, "1", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decide_colour(c.force, c.no_color, c.clicolor, c.tty), c.want)
        << (c.force ? c.force : "-") << " " << (c.no_color ? c.no_color : "-") << " " << (c.clicolor ? c.clicolor : "-")
        << " " << c.tty;
  }
}

}  // namespace
}  // namespace talvorine
