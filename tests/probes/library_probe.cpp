// A program linked as the terminal is (C++ runtime and unwinder inside it),
// run by the library-loading tests with a library path of their choosing:
//   library_probe open NAME   loads NAME: prints "loaded <path>" or "error: <reason>"
//   library_probe fetch URL   GETs URL twice: prints "status <code>" or "error: <message>" for each
#include <cstdio>
#include <string_view>

#include "platform/dynamic_library.h"
#include "platform/error.h"
#include "platform/http_client.h"

int main(int argc, char** argv) {
  using namespace talvorine;
  const std::string_view command = argc == 3 ? argv[1] : "";
  if (command == "open") {
    try {
      const DynamicLibrary lib = DynamicLibrary::open({argv[2]});
      std::printf("loaded %s\n", lib.path().c_str());
    } catch (const Error& e) {
      std::printf("error: %s\n", e.one_line().c_str());
    }
    return 0;
  }
  if (command == "fetch") {
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        std::printf("status %ld\n", HttpClient().get(argv[2]).status);
      } catch (const HttpError& e) {
        std::printf("error: %s\n", e.message().c_str());
      }
      std::fflush(stdout);
    }
    return 0;
  }
  std::fprintf(stderr, "usage: library_probe open NAME | fetch URL\n");
  return 2;
}
