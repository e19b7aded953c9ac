// Golden files under tests/golden: what a run through the binary must print.
//
// With TALVORINE_UPDATE_GOLDENS=1 in the environment, matches_golden writes the
// actual output over the file (creating it if need be) and passes, so that an
// intended change of output is made by running the tests once and reviewing
// the diff:  TALVORINE_UPDATE_GOLDENS=1 ctest --test-dir build -R 'E2e|ForensicReports|McpServerBinary'
// The tokenizer goldens are not ours to write: they hold what Hugging Face
// tokenizers gives, and tools/tokenizer/make_goldens.mjs regenerates them.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace talvorine::testing {

// The content of tests/golden/<name>; a missing file is an empty optional.
std::optional<std::string> read_golden(const std::string& name);

// Whether `actual` equals tests/golden/<name>; on a difference, the message
// shows the first line that differs. In update mode it writes `actual` instead.
::testing::AssertionResult matches_golden(const std::string& name, const std::string& actual);

// The program prints the same bytes on Linux and on Windows but for these,
// where the two systems' rules differ:
//  - usage lines name the program by its file name, "talvorine-terminal.exe";
//  - a model's path is joined to its root and folder with a backslash, and
//    where it is quoted, each backslash is doubled.
// `linux_text` as the program prints it on this system: unchanged on Linux.
// `model_root` is the root that model paths in the text start with.
std::string as_printed_here(std::string linux_text, std::string_view model_root = "C:/AI_Models");

// A demonstration run's output with what differs from run to run masked: the
// two measured durations and the milliseconds in the flash alpha card's id.
std::string masked(const std::string& demo_out);

// Standard error without what a loaded library adds on its own: on Windows,
// the line "Failed to create DXGI factory." that ONNX Runtime prints at exit.
std::string without_library_noise(std::string err);

}  // namespace talvorine::testing
