// Test helper: the PDF fixtures, written into the build tree by
// tools/make_pdf_fixtures.py (tests/CMakeLists.txt).
#pragma once

#include <string>

#include "support/process.h"

namespace talvorine {

inline std::string pdf_fixture(const std::string& name) {
  return testing::read_file(std::string(TALVORINE_PDF_FIXTURES) + "/" + name);
}

}  // namespace talvorine
