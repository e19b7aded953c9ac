/*
 * Routes the parsed command to its runner. A missing command runs the demo, the same as the Demo
 * kind. Every other kind passes the option value to its runner, except mf-overlap, which takes
 * none. Exceptions from a runner pass through unchanged.
 */
#include "app/dispatch.h"

#include "app/analyze.h"
#include "app/demo.h"
#include "app/mcp_server.h"
#include "app/reports/flow_reports.h"
#include "app/reports/forensic_reports.h"
#include "app/reports/scuttlebutt_report.h"
#include "app/reports/technicals_report.h"
#include "platform/console.h"
#include "platform/error.h"

namespace talvorine {

void dispatch(const Cli& cli) {
  // Reached when parse_cli saw no arguments, or only "--".
  if (!cli.command) {
    run_demo();
    return;
  }
  const std::string& value = cli.command->value;
  switch (cli.command->kind) {
    case CliCommandKind::Demo:
      run_demo();
      return;
    case CliCommandKind::Analyze:
      run_analyze(value);
      return;
    case CliCommandKind::Concall:
      run_concall_engine(value);
      return;
    case CliCommandKind::Shell:
      run_shell_engine(value);
      return;
    case CliCommandKind::Mca:
      run_mca_engine(value);
      return;
    case CliCommandKind::Gst:
      run_gst_engine(value);
      return;
    case CliCommandKind::SmeIpo:
      run_sme_ipo_engine(value);
      return;
    case CliCommandKind::Credit:
      run_credit_engine(value);
      return;
    case CliCommandKind::Insider:
      run_insider_engine(value);
      return;
    case CliCommandKind::MfOverlap:
      run_mf_overlap_engine();
      return;
    case CliCommandKind::Technicals:
      run_technicals_engine(value);
      return;
    case CliCommandKind::Scuttlebutt:
      run_scuttlebutt_engine(value);
      return;
    case CliCommandKind::Mcp:
      // The startup line goes to standard error so that standard output stays free for the stdio
      // server.
      eprintln("🚀 Talvorine Financial Quant Agent MCP Server running on stdio...");
      run_stdio_server();
      return;
  }
}

}  // namespace talvorine
