// The local models attached by `analyze` and `demo`, run in a scratch
// working directory that holds (or lacks) the model folder "C:/AI_Models".
// On Windows, where "C:/AI_Models" is absolute, the folder is "AI_Models" in
// the scratch directory, named by the variable that replaces the root.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "models/model_paths.h"
#include "platform/native_path.h"
#include "platform/process.h"
#include "support/golden.h"
#include "support/model_fixtures.h"
#include "support/process.h"
#include "support/test_system.h"

namespace talvorine {
namespace {

using testing::ScratchDir;

const std::string kQwenLines =
    "Initializing Qwen Multimodal LLM (Brain + Vision + OCR Core)...\n"
    " - LLM Brain Model: C:/AI_Models/qwen2-vl-2b/llmmodel.onnx\n"
    " - Loading Qwen Vision Model: C:/AI_Models/qwen2-vl-2b/visionmodel.onnx\n"
    "Successfully attached Local Qwen LLM from C:/AI_Models/qwen2-vl-2b/llmmodel.onnx\n";
const std::string kRerankerLines =
    "Initializing BGE Reranker Model...\n"
    " - Model Path: C:/AI_Models/bge_reranker/model.onnx\n"
    "Successfully attached Local BGE Reranker: \"C:/AI_Models/bge_reranker/model.onnx\"\n";

// The model folder that runs in `dir` attach from.
std::string model_root(const ScratchDir& dir) {
  return dir.file(testing::kOnWindows ? "AI_Models" : std::string(kModelRoot));
}

// `path` under kModelRoot as a file of the model folder in `dir`.
std::string model_file(const ScratchDir& dir, const std::string& path) {
  return model_root(dir) + path.substr(kModelRoot.size());
}

// `lines` that name paths under kModelRoot as a run whose model root is
// `root` prints them.
std::string lines_under(std::string lines, const std::string& root) {
  for (std::size_t at = 0; (at = lines.find(kModelRoot, at)) != std::string::npos; at += root.size()) {
    lines.replace(at, kModelRoot.size(), root);
  }
  return testing::as_printed_here(lines, root);
}

// `lines` as a run in `dir` prints them (on Linux the root stays the
// relative kModelRoot).
std::string printed_in(const ScratchDir& dir, std::string lines) {
  return testing::kOnWindows ? lines_under(std::move(lines), model_root(dir)) : lines;
}

void add_reranker(const ScratchDir& dir) {
  testing::make_reranker_folder(model_file(dir, "C:/AI_Models/bge_reranker"));
}

void add_qwen(const ScratchDir& dir) {
  testing::make_qwen_folder(model_file(dir, "C:/AI_Models/qwen2-vl-2b"), {{10, 65}});
}

// Runs `o` in `dir`; standard error comes without ONNX Runtime's own lines.
testing::RunResult run_in(const ScratchDir& dir, testing::RunOptions o) {
  o.cwd = dir.path().string();
  if (testing::kOnWindows) o.env.try_emplace(kModelRootVar, model_root(dir));
  testing::RunResult r = testing::run(o);
  r.err = testing::without_library_noise(std::move(r.err));
  return r;
}

testing::RunResult run_in(const ScratchDir& dir, std::vector<std::string> args,
                          std::map<std::string, std::optional<std::string>> env = {}) {
  testing::RunOptions o;
  o.args = std::move(args);
  o.env = std::move(env);
  return run_in(dir, std::move(o));
}

// stdout with the first occurrence of `block` removed.
std::string without(std::string out, const std::string& block) {
  const std::size_t at = out.find(block);
  if (at != std::string::npos) out.erase(at, block.size());
  return out;
}

TEST(ModelAttach, AnalyzePrintsTheAttachLinesAndOtherwiseTheSameReport) {
  ScratchDir bare;
  const auto plain = run_in(bare, {"analyze", "-s", "DIXON"});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_EQ(plain.out.find("Initializing"), std::string::npos);
  EXPECT_EQ(plain.err, "");

  ScratchDir dir;
  add_reranker(dir);
  add_qwen(dir);
  const auto with_models = run_in(dir, {"analyze", "-s", "DIXON"});
  ASSERT_EQ(with_models.exit_code, 0) << with_models.err;
  EXPECT_EQ(with_models.err, "");
  const std::string lines = printed_in(dir, kQwenLines + kRerankerLines);
  ASSERT_NE(with_models.out.find(lines), std::string::npos) << with_models.out;
  EXPECT_EQ(without(with_models.out, lines), plain.out);
}

TEST(ModelAttach, DemoPrintsTheAttachLinesOnce) {
  ScratchDir dir;
  add_reranker(dir);
  add_qwen(dir);
  const auto r = run_in(dir, {"demo"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string lines = printed_in(dir, kQwenLines + kRerankerLines);
  const std::size_t at = r.out.find(lines);
  ASSERT_NE(at, std::string::npos) << r.out;
  const std::size_t after = at + lines.size();
  EXPECT_EQ(r.out.find("Initializing Qwen", after), std::string::npos);
  EXPECT_EQ(r.out.find("Initializing BGE", after), std::string::npos);
  EXPECT_NE(r.out.find("[4] Executing 6-Vector Autonomous Analysis for DIXON..."), std::string::npos);
}

// An ONNX Runtime found first on the library path that the program cannot use
// (no entry point, or too old for the C API version) is passed over for the
// library the program was built against: both models attach as usual. So is
// a file the loader would fault on (a copy cut short, as an interrupted copy
// leaves it) or block on (a FIFO), without a word.
TEST(ModelAttach, AnUnusableRuntimeOnTheLibraryPathIsPassedOver) {
  TALVORINE_SKIP_ON_WINDOWS(
      "the runtimes are offered through LD_LIBRARY_PATH; Windows takes DLLs from the program's folder first");
  ScratchDir dir;
  add_reranker(dir);
  add_qwen(dir);
  const auto expected = run_in(dir, {"analyze", "-s", "DIXON"});
  ASSERT_EQ(expected.exit_code, 0) << expected.err;
  ASSERT_NE(expected.out.find(kQwenLines + kRerankerLines), std::string::npos) << expected.out;
  const auto expect_as_usual = [&](const std::string& library_path) {
    const auto r = run_in(dir, {"analyze", "-s", "DIXON"}, {{"LD_LIBRARY_PATH", library_path}});
    EXPECT_TRUE(r.exited()) << "signal " << r.term_signal;
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected.out);
  };
  for (const char* kind : {"no_entry", "old_version"}) {
    SCOPED_TRACE(kind);
    expect_as_usual(testing::fake_onnxruntime_dir(kind));
  }

  ScratchDir lib;
  const std::string broken = lib.file("libonnxruntime.so.1");
  const std::size_t size = std::filesystem::file_size(TALVORINE_ORT_LIBRARY_PATH);
  for (const std::size_t cut : {std::size_t{1} << 10, std::size_t{64} << 10, std::size_t{2} << 20, size / 2}) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    testing::copy_cut_short(TALVORINE_ORT_LIBRARY_PATH, broken, cut);
    expect_as_usual(lib.path().string());
  }
  SCOPED_TRACE("a FIFO");
  std::filesystem::remove(broken);
  if (!testing::make_fifo(broken)) GTEST_SKIP() << "no FIFOs on Windows";
  expect_as_usual(lib.path().string());
}

// TALVORINE_MODEL_ROOT names the model folder in place of "C:/AI_Models"
// (on Linux a folder of that name under the working directory); set but
// empty, it counts as unset.
TEST(ModelAttach, TheModelRootVariableReplacesTheDefaultFolder) {
  ScratchDir bare;
  const auto plain = run_in(bare, {"analyze", "-s", "DIXON"});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;

  ScratchDir elsewhere;  // holds the model folder, reached through the variable
  add_reranker(elsewhere);
  add_qwen(elsewhere);
  const std::string root = model_root(elsewhere);
  // The same models in a folder whose name is not ASCII.
  const std::string beyond_ascii = utf8_of(elsewhere.path() / path_from_utf8("मॉडल फ़ोल्डर"));
  std::filesystem::copy(path_from_utf8(root), path_from_utf8(beyond_ascii), std::filesystem::copy_options::recursive);
  const std::string relative = testing::kOnWindows ? "./AI_Models" : "./C:/AI_Models";
  const std::string all_lines = kQwenLines + kRerankerLines;
  struct Case {
    const char* name;
    const ScratchDir& cwd;
    std::optional<std::string> value;
    std::string attach_lines;    // empty: no model attaches
    bool default_folder_in_cwd;  // relies on "C:/AI_Models" being a folder under the working directory
  };
  const Case cases[] = {
      {"set: the models of the named folder", bare, root, lines_under(all_lines, root), false},
      {"set: a folder named beyond ASCII", bare, beyond_ascii, lines_under(all_lines, beyond_ascii), false},
      {"set: the working directory's folder is not looked at", elsewhere, bare.path().string(), "", false},
      {"a relative value is taken from the working directory", elsewhere, relative, lines_under(all_lines, relative),
       false},
      {"empty: as unset", elsewhere, "", all_lines, true},
      {"unset", elsewhere, std::nullopt, all_lines, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (testing::kOnWindows && c.default_folder_in_cwd) continue;  // C:/AI_Models is absolute there
    const auto r = run_in(c.cwd, {"analyze", "-s", "DIXON"}, {{"TALVORINE_MODEL_ROOT", c.value}});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    if (c.attach_lines.empty()) {
      EXPECT_EQ(r.out, plain.out);
    } else {
      ASSERT_NE(r.out.find(c.attach_lines), std::string::npos) << r.out;
      EXPECT_EQ(without(r.out, c.attach_lines), plain.out);
    }
  }
}

TEST(ModelAttach, MissingPiecesAreSilentAndBrokenOnesCostOneLine) {
  {
    // Only the reranker; a language-model folder missing one of its four files.
    ScratchDir dir;
    add_reranker(dir);
    add_qwen(dir);
    std::filesystem::remove(model_file(dir, "C:/AI_Models/qwen2-vl-2b/vision_encoder.onnx"));
    const auto r = run_in(dir, {"analyze", "-s", "DIXON"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out.find("Qwen"), std::string::npos);
    EXPECT_NE(r.out.find(printed_in(dir, kRerankerLines)), std::string::npos);
    EXPECT_EQ(r.err, "");
  }
  {
    // A corrupt reranker model: one standard-error line, and the run goes on.
    ScratchDir dir;
    add_reranker(dir);
    testing::write_file(model_file(dir, "C:/AI_Models/bge_reranker/model.onnx"), "not a model");
    const auto r = run_in(dir, {"analyze", "-s", "DIXON"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(r.err.starts_with("Failed to initialize BGE Reranker ONNX: ")) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.out.find(printed_in(
                  dir, "Initializing BGE Reranker Model...\n - Model Path: C:/AI_Models/bge_reranker/model.onnx\n")),
              std::string::npos);
    EXPECT_EQ(r.out.find("Successfully attached"), std::string::npos);
    EXPECT_NE(r.out.find("Composite Score"), std::string::npos);
  }
  {
    // A corrupt decoder graph.
    ScratchDir dir;
    add_qwen(dir);
    testing::write_file(model_file(dir, "C:/AI_Models/qwen2-vl-2b/llmmodel.onnx"), "not a model");
    const auto r = run_in(dir, {"demo"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(r.err.starts_with("Failed to initialize Local Qwen LLM: ")) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// Every file, folder and link under `root` (only its own entries unless
// `recursive`), one a line in path order, relative to `root`: folders end in
// "/", links in "@" (they are not followed), files give their size.
std::string tree_listing(const std::filesystem::path& root, bool recursive) {
  namespace fs = std::filesystem;
  std::vector<std::string> lines;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    std::error_code ec;
    const std::string relative = utf8_of(it->path().lexically_relative(root));
    const bool link = testing::is_link(it->path());
    if (link) {
      lines.push_back(relative + "@");
    } else if (it->is_directory(ec)) {
      lines.push_back(relative + "/");
    } else {
      lines.push_back(relative + " " + std::to_string(it->file_size(ec)));
    }
    if (!recursive || link) it.disable_recursion_pending();
  }
  std::sort(lines.begin(), lines.end());
  std::string listing;
  for (const std::string& line : lines) listing += line + "\n";
  return listing;
}

// With both models attached, `analyze`, `demo` and an MCP session leave no
// file or folder behind: not in the working directory, not in the home,
// cache or temporary folders they are given, and on Windows not in the user's
// profile either.
TEST(ModelAttach, RunsWriteNoFiles) {
  ScratchDir dir;
  add_reranker(dir);
  add_qwen(dir);
  ScratchDir home, cache, temp;
  const std::map<std::string, std::optional<std::string>> env = {
      {"HOME", home.path().string()},   {"XDG_CACHE_HOME", cache.path().string()},
      {"TMPDIR", temp.path().string()}, {"TMP", temp.path().string()},
      {"TEMP", temp.path().string()},
  };
  struct Watched {
    std::filesystem::path root;
    bool recursive;
  };
  std::vector<Watched> watched = {{dir.path(), true}, {home.path(), true}, {cache.path(), true}, {temp.path(), true}};
  if (testing::kOnWindows) {
    // The user's profile: its own entries (not into Temp, where the tests
    // running beside this one make their folders), and all of AppData (Local,
    // LocalLow, Roaming).
    const std::optional<std::string> profile = environment_value("USERPROFILE");
    ASSERT_TRUE(profile && std::filesystem::is_directory(path_from_utf8(*profile) / "AppData"));
    watched.push_back({path_from_utf8(*profile), false});
    watched.push_back({path_from_utf8(*profile) / "AppData", true});
  }
  const auto listings = [&] {
    std::vector<std::string> all;
    for (const Watched& w : watched) all.push_back(tree_listing(w.root, w.recursive));
    return all;
  };
  const std::vector<std::string> before = listings();
  ASSERT_EQ(before[1] + before[2] + before[3], "");

  testing::RunOptions mcp;
  mcp.args = {"mcp"};
  mcp.env = env;
  mcp.stdin_data =
      R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05","capabilities":{},"clientInfo":{"name":"t","version":"0"}}})"
      "\n"
      R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})"
      "\n"
      R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"financial_get_stock_dossier","arguments":{"symbol":"DIXON"}}})"
      "\n";
  const std::string lines = printed_in(dir, kQwenLines + kRerankerLines);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"analyze", "-s", "DIXON"}, std::vector<std::string>{"demo"}}) {
    SCOPED_TRACE(args[0]);
    const auto r = run_in(dir, args, env);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find(lines), std::string::npos) << r.out;
  }
  const auto served = run_in(dir, mcp);
  ASSERT_EQ(served.exit_code, 0) << served.err;
  EXPECT_NE(served.out.find(R"("id":3,"result")"), std::string::npos) << served.out;

  const std::vector<std::string> after = listings();
  for (std::size_t i = 0; i < watched.size(); ++i) {
    EXPECT_EQ(after[i], before[i]) << "under " << utf8_of(watched[i].root);
  }
}

// The lines of `text`, each without its line feed; a text that does not end
// in one gives its rest as a last line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// An empty graph file, which the runtime refuses with a message of its own
// that ends in a line feed, still costs exactly one line: the warning of each
// model on standard error, the vision model's on standard output.
TEST(ModelAttach, AnEmptyGraphFileCostsOneLine) {
  ScratchDir dir;
  add_reranker(dir);
  add_qwen(dir);
  testing::write_file(model_file(dir, "C:/AI_Models/bge_reranker/model.onnx"), "");
  testing::write_file(model_file(dir, "C:/AI_Models/qwen2-vl-2b/llmmodel.onnx"), "");
  const auto r = run_in(dir, {"analyze", "-s", "DIXON"});
  EXPECT_EQ(r.exit_code, 0);
  const std::vector<std::string> warnings = lines_of(r.err);
  ASSERT_EQ(warnings.size(), 2u) << r.err;
  EXPECT_TRUE(r.err.ends_with("\n")) << r.err;
  EXPECT_TRUE(warnings[0].starts_with("Failed to initialize Local Qwen LLM: ")) << r.err;
  EXPECT_TRUE(warnings[1].starts_with("Failed to initialize BGE Reranker ONNX: ")) << r.err;
  for (const std::string& line : warnings) EXPECT_GT(line.size(), line.find(": ") + 2) << "no reason given";

  // The vision graph: its warning line and then the next line of the run.
  ScratchDir vision;
  add_qwen(vision);
  testing::write_file(model_file(vision, "C:/AI_Models/qwen2-vl-2b/visionmodel.onnx"), "");
  const auto v = run_in(vision, {"analyze", "-s", "DIXON"});
  EXPECT_EQ(v.exit_code, 0);
  EXPECT_EQ(v.err, "");
  const std::vector<std::string> out = lines_of(v.out);
  const auto warning = std::find_if(out.begin(), out.end(), [](const std::string& line) {
    return line.starts_with(" \u2139\uFE0F Vision Core model load warning: ");
  });
  ASSERT_NE(warning, out.end()) << v.out;
  ASSERT_NE(warning + 1, out.end());
  EXPECT_EQ(warning[1],
            printed_in(vision, "Successfully attached Local Qwen LLM from C:/AI_Models/qwen2-vl-2b/llmmodel.onnx"));
}

// A tokenizer file of 4 GiB: more than the limited run's address space can
// map or hold, so reading it runs out of memory. The file is sparse: it takes
// no room on disk, and reading its holes costs next to nothing.
void write_huge_tokenizer(const std::string& path) {
  testing::write_file(path, "");
  std::filesystem::resize_file(path, std::uintmax_t{4} << 30);
}

// A model whose tokenizer cannot be loaded for lack of memory costs one
// warning line, as any other failed attach; the run goes on without it.
TEST(ModelAttach, RunningOutOfMemoryWhileAttachingCostsOneLine) {
  if (const std::string reason = testing::memory_limit_unsupported_reason(); !reason.empty()) GTEST_SKIP() << reason;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit under a virtual memory limit";
#endif
  struct Case {
    void (*add)(const ScratchDir&);
    std::string tokenizer;
    std::string start_lines;  // the constructor's, printed before it fails
    std::string warning;
  };
  const Case cases[] = {
      {add_reranker, "C:/AI_Models/bge_reranker/tokenizer.json",
       "Initializing BGE Reranker Model...\n - Model Path: C:/AI_Models/bge_reranker/model.onnx\n",
       "Failed to initialize BGE Reranker ONNX: out of memory\n"},
      {add_qwen, "C:/AI_Models/qwen2-vl-2b/tokenizer.json",
       "Initializing Qwen Multimodal LLM (Brain + Vision + OCR Core)...\n"
       " - LLM Brain Model: C:/AI_Models/qwen2-vl-2b/llmmodel.onnx\n"
       " - Loading Qwen Vision Model: C:/AI_Models/qwen2-vl-2b/visionmodel.onnx\n",
       "Failed to initialize Local Qwen LLM: out of memory\n"},
  };
  // `analyze -s DIXON` in `dir` with its memory limited to about 600 MB.
  const auto run_limited = [](const ScratchDir& dir) {
    testing::RunOptions o;
    o.args = {"analyze", "-s", "DIXON"};
    o.memory_limit_bytes = std::size_t{600000} * 1024;
    return run_in(dir, std::move(o));
  };
  ScratchDir bare;
  const auto plain = run_in(bare, {"analyze", "-s", "DIXON"});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tokenizer);
    ScratchDir dir;
    c.add(dir);
    // The runtime's thread pool grows with the machine's cores: the limit
    // only tells the huge definition apart where a valid model fits under it.
    const auto valid = run_limited(dir);
    if (valid.exit_code != 0 || !valid.err.empty()) GTEST_SKIP() << "a valid model does not attach under the limit";
    write_huge_tokenizer(model_file(dir, c.tokenizer));
    const auto r = run_limited(dir);
    EXPECT_TRUE(r.exited()) << "signal " << r.term_signal;
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, c.warning);
    const std::string start_lines = printed_in(dir, c.start_lines);
    ASSERT_NE(r.out.find(start_lines), std::string::npos) << r.out;
    EXPECT_EQ(without(r.out, start_lines), plain.out);
  }
}

}  // namespace
}  // namespace talvorine
