// pdf_text FILE: prints the text that the engine reads from a PDF file, and on
// standard error the path of the PDF reader module that was loaded. The
// package test copies it next to an installed executable to run the
// installed module.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/stream/pdf_parser.h"
#include "platform/error.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: pdf_text FILE\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  if (!in) {
    std::cerr << "pdf_text: cannot read " << argv[1] << "\n";
    return 1;
  }
  try {
    std::cout << talvorine::extract_pdf_text(bytes.str()) << "\n";
  } catch (const talvorine::Error& e) {
    std::cerr << "pdf_text: " << e.detailed() << "\n";
    return 1;
  }
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const std::size_t at = line.find('/');
    if (at != std::string::npos && line.ends_with("/libtalvorine_pdf_reader.so")) {
      std::cerr << "module: " << line.substr(at) << "\n";
      break;
    }
  }
  return 0;
}
