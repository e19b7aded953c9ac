#include "platform/dynamic_library.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/error.h"
#include "support/model_fixtures.h"

namespace talvorine {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

const std::string kNoEntry = testing::fake_onnxruntime("no_entry");
const std::string kOldVersion = testing::fake_onnxruntime("old_version");

// Accepts a library only when it exports OrtGetApiBase.
const DynamicLibrary::Check kNeedsEntry = [](const DynamicLibrary& lib) { lib.symbol("OrtGetApiBase"); };

TEST(DynamicLibrary, ACandidateTheCheckRefusesIsPassedOverForTheNext) {
  const DynamicLibrary lib = DynamicLibrary::open({kNoEntry.c_str(), kOldVersion.c_str()}, kNeedsEntry);
  EXPECT_EQ(lib.path(), kOldVersion);
  EXPECT_NE(lib.symbol("OrtGetApiBase"), nullptr);
}

TEST(DynamicLibrary, WithoutACheckTheFirstLibraryFoundIsTaken) {
  const DynamicLibrary lib =
      DynamicLibrary::open({"/nonexistent/libnothing.so", kNoEntry.c_str(), kOldVersion.c_str()});
  EXPECT_EQ(lib.path(), kNoEntry);
}

TEST(DynamicLibrary, TheErrorNamesEveryCandidateAndWhyItFailed) {
  try {
    (void)DynamicLibrary::open({"/nonexistent/libnothing.so", kNoEntry.c_str()}, kNeedsEntry);
    FAIL() << "no candidate is usable";
  } catch (const Error& e) {
    EXPECT_THAT(e.one_line(), AllOf(HasSubstr("failed loading /nonexistent/libnothing.so, " + kNoEntry + ": "),
                                    HasSubstr("/nonexistent/libnothing.so: cannot open shared object file"),
                                    HasSubstr("; " + kNoEntry + ": symbol OrtGetApiBase missing from " + kNoEntry)));
  }
}

}  // namespace
}  // namespace talvorine
