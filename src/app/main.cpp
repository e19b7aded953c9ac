#include <string>
#include <vector>

#include "app/dispatch.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  return talvorine::run_process(args);
}
