// Finding a usable ONNX Runtime among the candidate libraries.
#include "models/ort_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/error.h"
#include "platform/system_libraries.h"
#include "support/model_fixtures.h"

namespace talvorine {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

const std::string kNoEntry = testing::fake_onnxruntime("no_entry");
const std::string kOldVersion = testing::fake_onnxruntime("old_version");

TEST(OrtLoadApi, UnusableRuntimesArePassedOverForTheNextCandidate) {
  // The runtime that the program takes itself, by its path: the test program
  // has no run path, and Windows keeps two copies of a DLL apart.
  const std::string own = own_library_path(kOnnxRuntimeLibrary);
  const OrtApi* table = ort::load_api({kNoEntry.c_str(), kOldVersion.c_str(), own.c_str()});
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table, &ort::api());
}

TEST(OrtLoadApi, WithNoUsableRuntimeTheErrorGivesEachReason) {
  try {
    (void)ort::load_api({kNoEntry.c_str(), kOldVersion.c_str()});
    FAIL() << "neither stand-in is usable";
  } catch (const Error& e) {
    EXPECT_THAT(e.one_line(), AllOf(HasSubstr("ONNX Runtime library could not be loaded: "),
                                    HasSubstr("symbol OrtGetApiBase missing from " + kNoEntry),
                                    HasSubstr(kOldVersion + ": ONNX Runtime 1.0.0 does not offer C API version " +
                                              std::to_string(ORT_API_VERSION))));
  }
}

}  // namespace
}  // namespace talvorine
