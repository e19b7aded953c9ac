// The program's body: parse the command line and run the one action it names.
#pragma once

#include <string>
#include <vector>

#include "app/cli.h"

namespace talvorine {

// Runs the action of `cli`. Errors that end the run are thrown as talvorine::Error.
void dispatch(const Cli& cli);

// Start-up, run and exit: validates the worker count, builds the runtime,
// parses `args` and dispatches, shuts the runtime down and returns the exit
// status (0 success, 1 after writing "Error: ..." to standard error, 2 usage).
int run_process(const std::vector<std::string>& args);

}  // namespace talvorine
