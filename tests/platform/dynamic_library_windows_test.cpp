// Where the program looks for a DLL on Windows, and what a DLL that cannot be
// loaded costs in words.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/dynamic_library.h"
#include "platform/error.h"
#include "support/model_fixtures.h"

namespace talvorine {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::ScratchDir;

// Paths as the system writes them.
std::string native(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

const std::string kNeedsAbsent = native(std::string(TALVORINE_TEST_DLL_DIR) + "/needs_absent.dll");

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string load_error(const std::vector<std::string>& candidates, const DynamicLibrary::Check& usable = nullptr) {
  try {
    const DynamicLibrary lib = DynamicLibrary::open(candidates, usable);
    ADD_FAILURE() << "loaded " << lib.path();
    return "";
  } catch (const Error& e) {
    return e.one_line();
  }
}

// A DLL whose own dependency is missing is named as such, with the likely
// cause for ONNX Runtime; a damaged one gets the system's text with the file
// named where the text has its placeholder. Each path comes once.
TEST(DynamicLibraryWindows, AFailedLoadSaysWhyNamingEachFileOnce) {
  ScratchDir dir;
  struct Case {
    const char* what;
    std::string file;
    std::string reason;  // empty: the system's text, checked below
  } cases[] = {
      {"ONNX Runtime without a DLL it imports", "needs/onnxruntime.dll",
       "a DLL that it needs is missing; the Microsoft Visual C++ 2015-2022 runtime (x64) may not be installed "
       "(os error 126)"},
      {"another DLL without a DLL it imports", "needs/other.dll", "a DLL that it needs is missing (os error 126)"},
      {"a runtime cut short", "cut/onnxruntime.dll", ""},
      {"not a DLL at all", "text/onnxruntime.dll", ""},
  };
  testing::copy_file(kNeedsAbsent, dir.file("needs/onnxruntime.dll"));
  testing::copy_file(kNeedsAbsent, dir.file("needs/other.dll"));
  testing::copy_cut_short(TALVORINE_ORT_LIBRARY_PATH, dir.file("cut/onnxruntime.dll"), 64 << 10);
  testing::write_file(dir.file("text/onnxruntime.dll"), "not a DLL\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = native(dir.file(c.file));
    const std::string error = load_error({path});
    const std::string prefix = "failed loading " + path + ": " + path + ": ";
    ASSERT_TRUE(error.starts_with(prefix)) << error;
    const std::string reason = error.substr(prefix.size());
    if (!c.reason.empty()) {
      EXPECT_EQ(reason, c.reason);
    } else {
      EXPECT_THAT(reason, AllOf(HasSubstr("onnxruntime.dll"), Not(HasSubstr("%")), EndsWith(" (os error 193)")));
    }
  }
}

// A bare name is looked for beside the program, then in the system folder,
// and nowhere else; a file reached both by its bare name and by its path is
// tried once.
TEST(DynamicLibraryWindows, ABareNameIsLookedForBesideTheProgramThenInTheSystemFolder) {
  // The test programs have the program's DLLs beside them.
  const std::string own = executable_dir() + "\\libonig.dll";
  EXPECT_EQ(DynamicLibrary::open({"libonig.dll"}).path(), own);
  EXPECT_THAT(lower(DynamicLibrary::open({"KERNEL32.dll"}).path()), EndsWith("\\system32\\kernel32.dll"));

  const std::string nowhere = load_error({"talvorine_nowhere.dll"});
  EXPECT_THAT(nowhere,
              ::testing::StartsWith("failed loading talvorine_nowhere.dll: talvorine_nowhere.dll: not found in " +
                                    executable_dir() + " or "));
  EXPECT_THAT(lower(nowhere), EndsWith("\\system32"));

  const std::string missing = native(executable_dir() + "/talvorine_missing.dll");
  EXPECT_THAT(load_error({missing}), AllOf(::testing::StartsWith("failed loading " + missing + ": " + missing + ": "),
                                           EndsWith(" (os error 2)")));

  const DynamicLibrary::Check refuse = [](const DynamicLibrary&) { throw Error("refused"); };
  EXPECT_EQ(load_error({"libonig.dll", own}, refuse), "failed loading libonig.dll: " + own + ": refused");
}

}  // namespace
}  // namespace talvorine
