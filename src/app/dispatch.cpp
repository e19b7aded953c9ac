#include "app/dispatch.h"

#include "app/analyze.h"
#include "app/mcp_server.h"
#include "engine/technicals.h"
#include "platform/console.h"
#include "platform/error.h"

namespace talvorine {
namespace {

[[noreturn]] void not_available(std::string_view subcommand) {
  throw Error(std::string(subcommand) + " is not available yet");
}

}  // namespace

void dispatch(const Cli& cli) {
  if (!cli.command) not_available("demo");
  const std::string& value = cli.command->value;
  switch (cli.command->kind) {
    case CliCommandKind::Demo: not_available("demo");
    case CliCommandKind::Analyze: run_analyze(value); return;
    case CliCommandKind::Concall: not_available("concall");
    case CliCommandKind::Shell: not_available("shell");
    case CliCommandKind::Mca: not_available("mca");
    case CliCommandKind::Gst: not_available("gst");
    case CliCommandKind::SmeIpo: not_available("sme-ipo");
    case CliCommandKind::Credit: not_available("credit");
    case CliCommandKind::Insider: not_available("insider");
    case CliCommandKind::MfOverlap: not_available("mf-overlap");
    case CliCommandKind::Technicals: run_technicals_engine(value); return;
    case CliCommandKind::Scuttlebutt: not_available("scuttlebutt");
    case CliCommandKind::Mcp:
      eprintln("🚀 Talvorine Financial Quant Agent MCP Server running on stdio...");
      run_stdio_server();
      return;
  }
}

}  // namespace talvorine
