// For the tests of tests_platform: runs tests/probes/library_probe, a process of its own whose library path
// the test chooses (the loader reads LD_LIBRARY_PATH only at start-up).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/process.h"

namespace talvorine::testing {

// The probe's standard output; it must exit normally and with status 0.
inline std::string run_library_probe(std::vector<std::string> args, const std::string& library_path) {
  RunOptions o;
  o.program = TALVORINE_LIBRARY_PROBE;
  o.args = std::move(args);
  o.env = {{"LD_LIBRARY_PATH", library_path}};
  const RunResult r = run(o);
  EXPECT_TRUE(r.exited()) << "signal " << r.term_signal << "; " << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

}  // namespace talvorine::testing
