#include "platform/dynamic_library.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/error.h"
#include "support/library_probe.h"
#include "support/model_fixtures.h"

namespace talvorine {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using testing::ScratchDir;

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

// Files the loader would fault on (a runtime cut short) or block on (a FIFO)
// are never handed to it: each is passed over with its reason.
TEST(DynamicLibrary, ABrokenFileIsPassedOverAndNamedInTheError) {
  ScratchDir dir;
  const std::string cut = dir.file("cut/libonnxruntime.so.1");
  const std::string fifo = dir.file("libfifo.so");
  testing::copy_cut_short(TALVORINE_ORT_LIBRARY_PATH, cut, 64 << 10);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  const DynamicLibrary lib = DynamicLibrary::open({fifo.c_str(), cut.c_str(), kOldVersion.c_str()}, kNeedsEntry);
  EXPECT_EQ(lib.path(), kOldVersion);
  try {
    (void)DynamicLibrary::open({fifo.c_str(), cut.c_str()});
    FAIL() << "neither file may be loaded";
  } catch (const Error& e) {
    EXPECT_THAT(e.one_line(),
                AllOf(HasSubstr(fifo + ": not a regular file; "), HasSubstr(cut + ": truncated: segment 0 "),
                      HasSubstr("past the end of the file (65536 bytes)")));
  }
}

std::string probe_open(const std::string& name, const std::string& library_path) {
  return testing::run_library_probe({"open", name}, library_path);
}

// A bare name is looked for as the loader would; the first file found is
// checked before the loader gets it, and a broken one sends the search on.
// (A name of its own: no run path holds it.)
TEST(DynamicLibrary, ABrokenFileOnTheSearchPathIsPassedOverForTheNextFolder) {
  ScratchDir dir;
  const std::string name = "libstandin.so.1";
  const std::string cut = dir.file("cut/" + name);
  const std::string fifo = dir.file("fifo/" + name);
  const std::string good = dir.file("good/" + name);
  testing::copy_cut_short(TALVORINE_ORT_LIBRARY_PATH, cut, 2 << 20);
  std::filesystem::create_directories(dir.file("fifo"));
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  testing::copy_file(kOldVersion, good);

  // The file the loader takes is sound: the loader gets the name, as before.
  EXPECT_EQ(probe_open(name, dir.file("good") + ":" + dir.file("cut")), "loaded " + name + "\n");
  EXPECT_EQ(probe_open(name, dir.file("cut") + ":" + dir.file("fifo") + ":" + dir.file("good")),
            "loaded " + good + "\n");

  const std::string out = probe_open(name, dir.file("fifo") + ":" + dir.file("cut"));
  EXPECT_THAT(out, AllOf(HasSubstr("error: failed loading " + name + ": " + fifo + ": not a regular file; "),
                         HasSubstr(cut + ": truncated: segment 1 ")));
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

}  // namespace
}  // namespace talvorine
