#include "app/dispatch.h"
#include "platform/console.h"
#include "platform/error.h"
#include "platform/process.h"
#include "platform/runtime.h"

namespace talvorine {

int run_process(const std::vector<std::string>& args) {
  // A closed stdout must surface as a failed write (and its panic), not a signal.
  prepare_standard_streams();
  Runtime runtime(worker_count_from_env());
  int status = 0;
  try {
    CliParse parsed = parse_cli(args);
    if (const CliExit* exit = std::get_if<CliExit>(&parsed)) {
      status = exit->status;
    } else {
      dispatch(std::get<Cli>(parsed));
    }
  } catch (const Error& e) {
    runtime.shutdown();
    eprintln("Error: " + e.detailed());
    return 1;
  }
  runtime.shutdown();
  return status;
}

}  // namespace talvorine
