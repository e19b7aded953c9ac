// Test helper: the PDF fixtures, written once per test process by
// tools/make_pdf_fixtures.py into a temporary folder that is removed at exit.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/process.h"

namespace talvorine {

class PdfFixtures {
 public:
  static const PdfFixtures& get() {
    static const PdfFixtures fixtures;
    return fixtures;
  }
  std::string read(const std::string& name) const { return testing::read_file(dir_ + "/" + name); }

 private:
  PdfFixtures() {
    char tmpl[] = "/tmp/talvorine-pdf-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    const std::string command =
        std::string("/usr/bin/python3 ") + TALVORINE_SOURCE_DIR + "/tools/make_pdf_fixtures.py " + dir_;
    if (std::system(command.c_str()) != 0) throw std::runtime_error("fixture generator failed: " + command);
  }
  ~PdfFixtures() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string dir_;
};

inline std::string pdf_fixture(const std::string& name) { return PdfFixtures::get().read(name); }

}  // namespace talvorine
