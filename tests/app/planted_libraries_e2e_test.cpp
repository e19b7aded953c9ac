// Libraries planted in the working folder under the name of every library that
// the program links or opens are never loaded: the program takes its libraries
// from its own folder and the system's only. The planted one leaves a file in
// the working folder when it is loaded; the program's output stays the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/system_libraries.h"
#include "support/golden.h"
#include "support/model_fixtures.h"
#include "support/process.h"

namespace talvorine {
namespace {

using testing::ScratchDir;

// The names of the libraries that the loader resolves for `file`, as ldd lists them.
std::set<std::string> needed_names(const std::string& file) {
  testing::RunOptions o;
  o.program = "/usr/bin/ldd";
  o.args = {file};
  const testing::RunResult r = testing::run(o);
  EXPECT_EQ(r.exit_code, 0) << file << ": " << r.err;
  std::set<std::string> names;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name;
    // "\tlibm.so.6 => /lib/...": the name; "\t/lib64/ld-linux-x86-64.so.2 (...)" names a path.
    if (words >> name && name.find('/') == std::string::npos && line.find(" => ") != std::string::npos) {
      names.insert(name);
    }
  }
  return names;
}

// A working folder with both local models, as the program finds them there.
void add_models(const ScratchDir& dir) {
  testing::make_reranker_folder(dir.file("C:/AI_Models/bge_reranker"));
  testing::make_qwen_folder(dir.file("C:/AI_Models/qwen2-vl-2b"), {{10, 65}});
}

testing::RunResult run_in(const ScratchDir& dir, const std::vector<std::string>& args) {
  testing::RunOptions o;
  o.args = args;
  o.cwd = dir.path().string();
  testing::RunResult r = testing::run(o);
  r.out = testing::demo_times_masked(r.out);
  return r;
}

TEST(PlantedLibraries, InTheWorkingFolderAreNeverLoaded) {
  // What the program opens itself, and everything that the loader brings in for it.
  std::set<std::string> names = {kOnnxRuntimeLibrary, kPdfReaderModule, "libonig.so.5", "libonig.so",
                                 "libcurl.so.4",      "libstdc++.so.6", "libgcc_s.so.1"};
  for (const std::string& file :
       {std::string(TALVORINE_BIN), own_library_path(kPdfReaderModule), std::string(TALVORINE_ORT_LIBRARY_PATH)}) {
    names.merge(needed_names(file));
  }
  for (const char* expected : {"libc.so.6", "libm.so.6"}) EXPECT_TRUE(names.contains(expected)) << expected;

  ScratchDir clean;
  ScratchDir planted;
  add_models(clean);
  add_models(planted);
  for (const std::string& name : names) testing::copy_file(TALVORINE_PLANTED_LIBRARY, planted.file(name));

  const std::string marker = planted.file("planted-library-loaded");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-V"}, {"analyze", "-s", "DIXON"}, {"demo"}}) {
    SCOPED_TRACE(args.front());
    const testing::RunResult expected = run_in(clean, args);
    ASSERT_EQ(expected.exit_code, 0) << expected.err;
    const testing::RunResult r = run_in(planted, args);
    EXPECT_FALSE(std::filesystem::exists(marker)) << testing::read_file(marker);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, expected.err);
    EXPECT_EQ(r.out, expected.out);
    // With the models attached, ONNX Runtime was opened.
    if (args.front() != "-V") {
      EXPECT_NE(r.out.find("Successfully attached Local BGE Reranker"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace talvorine
