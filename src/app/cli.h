// The command line: 13 subcommands, each with at most one required option.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace talvorine {

enum class CliCommandKind {
  Demo,
  Analyze,
  Concall,
  Shell,
  Mca,
  Gst,
  SmeIpo,
  Credit,
  Insider,
  MfOverlap,
  Technicals,
  Scuttlebutt,
  Mcp,
};

struct CliCommand {
  CliCommandKind kind = CliCommandKind::Demo;
  // The option's value (symbol, or company for sme-ipo); empty when the
  // subcommand takes no option.
  std::string value;
};

struct Cli {
  std::optional<CliCommand> command;
};

// One subcommand of the definition: name, about text and its option, if any.
struct SubcommandDef {
  CliCommandKind kind;
  std::string_view name;
  std::string_view about;
  std::string_view option_long;  // "symbol", "company" or empty
  char option_short;             // 's', 'c' or 0
  std::string_view value_name;   // "SYMBOL", "COMPANY" or empty
};

struct CliDefinition {
  std::string_view name;
  std::string_view version;
  std::string_view about;
  std::vector<SubcommandDef> subcommands;
};

const CliDefinition& build_cli_command();

// What the parser adds by itself: the help and version flags (version on the
// command only) and the `help` subcommand with its one optional argument.
struct FlagDef {
  char short_name;
  std::string_view long_name;
  std::string_view help;
};
inline constexpr FlagDef kHelpFlag{'h', "help", "Print help"};
inline constexpr FlagDef kVersionFlag{'V', "version", "Print version"};
inline constexpr std::string_view kHelpSubcommandAbout = "Print this message or the help of the given subcommand(s)";
inline constexpr std::string_view kHelpSubcommandArgument = "The subcommand whose help message to display";

// "-h, --help".
std::string flag_text(const FlagDef& flag);
// "--symbol <SYMBOL>"; empty for a subcommand without an option.
std::string option_text(const SubcommandDef& s);
// The usage line of the command (`s` null) or of a subcommand, as help and
// errors show it: "Usage: <prog> analyze --symbol <SYMBOL>".
std::string usage_line(const std::string& prog, const SubcommandDef* s);

// The parser's outcome: a command line to run, or text already printed and
// the exit status to end with (0 after help or version, 2 after a usage error).
struct CliExit {
  int status;
};
using CliParse = std::variant<Cli, CliExit>;

// args[0] names the program; its file name is shown in usage lines.
// Help and version go to standard output; errors, with a usage line and a
// hint, to standard error.
CliParse parse_cli(const std::vector<std::string>& args);

}  // namespace talvorine
