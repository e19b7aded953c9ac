// The DLLs the program takes on Windows: its own, from its own folder, and the
// system's; never one planted in the working directory or in a folder on
// PATH. And what a runtime it cannot load costs: one line that says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "models/model_paths.h"
#include "platform/dynamic_library.h"
#include "platform/process.h"
#include "support/golden.h"
#include "support/model_fixtures.h"
#include "support/process.h"

namespace talvorine {
namespace {

using testing::ScratchDir;

const std::string kMarker = std::string(TALVORINE_TEST_DLL_DIR) + "/marker.dll";

// Every name the program opens a DLL by, or once did; the DLLs those import
// that are not Windows' own (ONNX Runtime's C++ runtime); and those that ONNX
// Runtime may open itself (its DirectML part).
const char* const kPlantedNames[] = {
    "libonig.dll",      "libonig-5.dll",      "libcurl.dll",
    "libcurl-4.dll",    "onnxruntime.dll",    "talvorine_pdf_reader.dll",
    "msvcp140.dll",     "msvcp140_1.dll",     "msvcp140_atomic_wait.dll",
    "vcruntime140.dll", "vcruntime140_1.dll", "directml.dll",
    "dxgi.dll",
};

void add_models(const std::string& root) {
  testing::make_reranker_folder(root + "/bge_reranker");
  testing::make_qwen_folder(root + "/qwen2-vl-2b", {{10, 65}});
}

testing::RunResult run_in(const ScratchDir& cwd, std::vector<std::string> args, const std::string& model_root,
                          const std::string& path, const std::string& program = TALVORINE_BIN) {
  testing::RunOptions o;
  o.program = program;
  o.args = std::move(args);
  o.cwd = cwd.path().string();
  o.env = {{kModelRootVar, model_root}, {"PATH", path}};
  testing::RunResult r = testing::run(o);
  r.err = testing::without_library_noise(std::move(r.err));
  return r;
}

// A run's output without what differs from run to run: the demonstration's
// timings, and the scanner's shut-down line, which a machine busy enough to
// delay the scanner past the demonstration's wait lets through.
std::string comparable(const std::string& out) {
  std::string text = testing::demo_times_masked(out);
  const std::string shut_down = "Financial Scanner Worker safely shut down.\n";
  if (const std::size_t at = text.find(shut_down); at != std::string::npos) text.erase(at, shut_down.size());
  return text;
}

TEST(DllSearch, DllsPlantedInTheWorkingDirectoryOrOnPathAreNeverLoaded) {
  ScratchDir models;
  add_models(models.path().string());
  ScratchDir clean;
  ScratchDir planted;  // the working directory of the runs that are offered the DLLs
  ScratchDir on_path;
  for (const char* name : kPlantedNames) {
    testing::copy_file(kMarker, planted.file(name));
    testing::copy_file(kMarker, on_path.file(name));
  }
  // The marker works: a DLL loaded leaves its file.
  ScratchDir control;
  testing::copy_file(kMarker, control.file("control.dll"));
  (void)DynamicLibrary::open({control.file("control.dll")});
  ASSERT_TRUE(std::filesystem::exists(control.file("control.dll.loaded")));

  const std::string path = environment_value("PATH").value_or("");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"analyze", "-s", "DIXON"}, std::vector<std::string>{"demo"}}) {
    SCOPED_TRACE(args[0]);
    const auto expected = run_in(clean, args, models.path().string(), path);
    ASSERT_EQ(expected.exit_code, 0) << expected.err;
    ASSERT_NE(expected.out.find("Successfully attached Local BGE Reranker"), std::string::npos) << expected.out;
    const auto r = run_in(planted, args, models.path().string(), on_path.path().string() + ";" + path);
    EXPECT_EQ(r.exit_code, expected.exit_code) << r.err;
    EXPECT_EQ(r.err, expected.err);
    EXPECT_EQ(comparable(r.out), comparable(expected.out));
  }
  for (const char* name : kPlantedNames) {
    EXPECT_FALSE(std::filesystem::exists(planted.file(std::string(name) + ".loaded")))
        << name << " in the working directory";
    EXPECT_FALSE(std::filesystem::exists(on_path.file(std::string(name) + ".loaded"))) << name << " on PATH";
  }
}

// The program in a folder of its own whose onnxruntime.dll cannot be loaded:
// the reranker's attach fails with one line naming the file once and why.
TEST(DllSearch, ARuntimeThatCannotBeLoadedCostsOneLineThatSaysWhy) {
  ScratchDir models;
  testing::make_reranker_folder(models.file("bge_reranker"));
  ScratchDir program;
  const std::filesystem::path bin(TALVORINE_BIN);
  for (const char* file : {"talvorine-terminal.exe", "libonig.dll", "libcurl.dll", "talvorine_pdf_reader.dll"}) {
    testing::copy_file((bin.parent_path() / file).string(), program.file(file));
  }
  const std::string runtime = program.file("onnxruntime.dll");
  const std::string prefix =
      "Failed to initialize BGE Reranker ONNX: ONNX Runtime library could not be loaded: "
      "failed loading onnxruntime.dll: " +
      runtime + ": ";
  struct Case {
    const char* what;
    void (*make)(const std::string& to);
    std::string reason;  // empty: the system's own text, checked below
  } cases[] = {
      {"a runtime cut short",
       [](const std::string& to) { testing::copy_cut_short(TALVORINE_ORT_LIBRARY_PATH, to, 64 << 10); }, ""},
      {"a runtime without a DLL it imports",
       [](const std::string& to) { testing::copy_file(std::string(TALVORINE_TEST_DLL_DIR) + "/needs_absent.dll", to); },
       "a DLL that it needs is missing; the Microsoft Visual C++ 2015-2022 runtime (x64) may not be installed (os "
       "error 126)"},
  };
  const std::string path = environment_value("PATH").value_or("");
  ScratchDir cwd;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(runtime);
    const auto r =
        run_in(cwd, {"analyze", "-s", "DIXON"}, models.path().string(), path, program.file("talvorine-terminal.exe"));
    EXPECT_EQ(r.exit_code, 0);
    ASSERT_TRUE(r.err.starts_with(prefix)) << r.err;
    ASSERT_TRUE(r.err.ends_with("\n")) << r.err;
    const std::string reason = r.err.substr(prefix.size(), r.err.size() - prefix.size() - 1);
    if (c.reason.empty()) {
      EXPECT_NE(reason.find("onnxruntime.dll"), std::string::npos) << reason;
      EXPECT_EQ(reason.find('%'), std::string::npos) << reason;
      EXPECT_TRUE(reason.ends_with(" (os error 193)")) << reason;
    } else {
      EXPECT_EQ(reason, c.reason);
    }
    EXPECT_EQ(r.err.find(runtime, r.err.find(runtime) + 1), std::string::npos) << "the path more than once";
  }
}

}  // namespace
}  // namespace talvorine
