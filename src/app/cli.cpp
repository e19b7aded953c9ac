/*
 * Parses the command line against the subcommand table from build_cli_command. parse_cli checks
 * every argument for UTF-8, answers the top-level help, version and `help` forms itself, then
 * finds the subcommand and hands the remaining arguments to parse_subcommand, which accepts that
 * subcommand's single option in long, short, `=` and attached forms. Each path ends either in a
 * Cli to run or in a CliExit after its text is written: help and version go to standard output
 * with status 0, errors go to standard error with a usage line and status 2. The table is one
 * function-local static, and find_subcommand hands out pointers into it.
 */
#include "app/cli.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/text.h"

namespace talvorine {
namespace {

// Linear search over the static table, so the returned pointer stays valid for the whole run.
// Returns null for an unknown name and also for "help", which is not in the table.
const SubcommandDef* find_subcommand(std::string_view name) {
  for (const SubcommandDef& s : build_cli_command().subcommands) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// Keeps only the text after the last '/', so "/usr/bin/tool" gives "tool". With no arguments, or
// with an argument ending in '/', it falls back to the definition's name.
std::string program_name(const std::vector<std::string>& args) {
  if (args.empty()) return std::string(build_cli_command().name);
  std::string_view p = args[0];
  auto slash = p.find_last_of('/');
  if (slash != std::string_view::npos) p.remove_prefix(slash + 1);
  if (p.empty()) return std::string(build_cli_command().name);
  // A name that is not valid UTF-8 is shown with its bad bytes replaced.
  if (is_valid_utf8(p)) return std::string(p);
  std::string out;
  // Each byte of 0x80 or above becomes one U+FFFD, even inside a valid sequence. For example, the
  // bytes 'a', 0xC3, 0xA9, 0xFF give "a" followed by three replacement characters.
  for (unsigned char c : p) out += c < 0x80 ? std::string(1, static_cast<char>(c)) : "\uFFFD";
  return out;
}

// Joins all lines into one string so the output goes out in a single write_stdout call.
void print_lines(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  write_stdout(all);
}

// Pads with spaces but never truncates, and it counts bytes rather than display columns.
std::string pad(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

CliExit print_main_help(const std::string& prog) {
  const CliDefinition& def = build_cli_command();
  std::vector<std::string> lines{std::string(def.about), "", usage_line(prog, nullptr), "", "Commands:"};
  // Starts at 4, the length of "help", because the `help` row added below uses the same column.
  // With "scuttlebutt" the longest name, the width becomes 11.
  std::size_t width = 4;
  for (const SubcommandDef& s : def.subcommands) width = std::max(width, s.name.size());
  for (const SubcommandDef& s : def.subcommands) {
    lines.push_back("  " + pad(s.name, width) + "  " + std::string(s.about));
  }
  lines.push_back("  " + pad("help", width) + "  " + std::string(kHelpSubcommandAbout));
  lines.insert(lines.end(), {"", "Options:"});
  // "-V, --version" (13 characters) is longer than "-h, --help" (10), so using its width lines up
  // both flag rows.
  const std::size_t flag_width = flag_text(kVersionFlag).size();
  for (const FlagDef* f : {&kHelpFlag, &kVersionFlag}) {
    lines.push_back("  " + pad(flag_text(*f), flag_width) + "  " + std::string(f->help));
  }
  print_lines(lines);
  return CliExit{0};
}

CliExit print_subcommand_help(const std::string& prog, const SubcommandDef& s) {
  std::vector<std::string> lines{std::string(s.about), "", usage_line(prog, &s), "", "Options:"};
  const std::string help = flag_text(kHelpFlag);
  // The option line carries no help text. The help flag is padded to the option's width: "-s,
  // --symbol <SYMBOL>" is 21 characters, so "-h, --help" is padded to 21.
  if (!s.option_long.empty()) {
    std::string opt = "-" + std::string(1, s.option_short) + ", " + option_text(s);
    lines.push_back("  " + opt);
    lines.push_back("  " + pad(help, std::max(opt.size(), help.size())) + "  " + std::string(kHelpFlag.help));
  } else {
    lines.push_back("  " + help + "  " + std::string(kHelpFlag.help));
  }
  print_lines(lines);
  return CliExit{0};
}

CliExit print_help_help(const std::string& prog) {
  print_lines({std::string(kHelpSubcommandAbout), "", "Usage: " + prog + " help [COMMAND]", "", "Arguments:",
               "  [COMMAND]  " + std::string(kHelpSubcommandArgument)});
  return CliExit{0};
}

CliExit usage_error(const std::string& prog, const SubcommandDef* s, const std::string& message) {
  std::string text = "error: " + message + "\n\n" + usage_line(prog, s) + "\n\nFor more information, try '--help'.\n";
  write_stderr(text);
  return CliExit{2};
}

// `i` points just past "help". No argument prints the main help, "help help" prints this
// subcommand's own help, and a second argument is an error that names it.
CliParse parse_help_subcommand(const std::string& prog, const std::vector<std::string>& args, std::size_t i) {
  if (i >= args.size()) return print_main_help(prog);
  const std::string& name = args[i];
  if (i + 1 < args.size()) {
    return usage_error(prog, nullptr, "unexpected argument '" + args[i + 1] + "' found");
  }
  if (name == "help") return print_help_help(prog);
  const SubcommandDef* s = find_subcommand(name);
  if (!s) return usage_error(prog, nullptr, "unrecognized subcommand '" + name + "'");
  return print_subcommand_help(prog, *s);
}

// Scans from `i` onward. "-h" or "--help" prints help at once, unless it comes after "--".
// Everything after "--", and anything else that does not match the option, is an unexpected
// argument.
CliParse parse_subcommand(const std::string& prog, const SubcommandDef& s, const std::vector<std::string>& args,
                          std::size_t i) {
  std::optional<std::string> value;
  const bool has_option = !s.option_long.empty();
  const std::string long_flag = "--" + std::string(s.option_long);
  // Empty when there is no option; has_option guards every use of it.
  const std::string short_flag = has_option ? std::string("-") + s.option_short : std::string();
  bool options_ended = false;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!options_ended && (a == "-h" || a == "--help")) return print_subcommand_help(prog, s);
    if (!options_ended && a == "--") {
      options_ended = true;
      continue;
    }
    std::optional<std::string> given;
    bool matched = false;
    if (!options_ended && has_option) {
      if (a == long_flag || a == short_flag) {
        matched = true;
        // The value is the next argument, unless that looks like an option.
        if (i + 1 < args.size() && !(args[i + 1].size() > 1 && args[i + 1][0] == '-')) {
          given = args[++i];
        }
      } else if (a.starts_with(long_flag + "=")) {
        matched = true;
        given = a.substr(long_flag.size() + 1);
      } else if (a.size() > 2 && a.starts_with(short_flag)) {
        matched = true;
        given = a.substr(a[2] == '=' ? 3 : 2);
      }
    }
    if (matched) {
      // A second occurrence is rejected even when it repeats the same value.
      if (value) {
        return usage_error(prog, &s, "the argument '" + option_text(s) + "' cannot be used multiple times");
      }
      if (!given) {
        return usage_error(prog, &s, "a value is required for '" + option_text(s) + "' but none was supplied");
      }
      value = std::move(given);
      continue;
    }
    return usage_error(prog, &s, "unexpected argument '" + a + "' found");
  }
  // The option is required whenever the subcommand has one.
  if (has_option && !value) {
    return usage_error(prog, &s, "the following required arguments were not provided:\n  " + option_text(s));
  }
  // Subcommands without an option run with an empty value.
  return Cli{CliCommand{s.kind, value.value_or(std::string())}};
}

}  // namespace

std::string flag_text(const FlagDef& flag) {
  return "-" + std::string(1, flag.short_name) + ", --" + std::string(flag.long_name);
}

std::string option_text(const SubcommandDef& s) {
  if (s.option_long.empty()) return {};
  return "--" + std::string(s.option_long) + " <" + std::string(s.value_name) + ">";
}

std::string usage_line(const std::string& prog, const SubcommandDef* s) {
  if (!s) return "Usage: " + prog + " [COMMAND]";
  std::string u = "Usage: " + prog + " " + std::string(s->name);
  if (!s->option_long.empty()) u += " " + option_text(*s);
  return u;
}

// Built once on first use. Every string_view points at a literal, so the views stay valid for the
// program's lifetime. The order of the entries is the order shown in the main help.
const CliDefinition& build_cli_command() {
  static const CliDefinition def{
      "talvorine-terminal",
      TALVORINE_VERSION,  // the project version in the top CMakeLists.txt
      "Talvorine Native Vandri Terminal - sharper than Brantley Pro and deeper than Quorvex Data "
      "(27-in-1 Institutional Equity & Forensic Engine)",
      {
          {CliCommandKind::Demo, "demo", "Run full institutional demo across all 27 integrated engines", "", 0, ""},
          {CliCommandKind::Analyze, "analyze", "Analyze an Indian equity symbol (e.g. DIXON, RELIANCE, BEL, HAL)",
           "symbol", 's', "SYMBOL"},
          {CliCommandKind::Concall, "concall",
           "Audit management concall promises against audited balance sheet realizations", "symbol", 's', "SYMBOL"},
          {CliCommandKind::Shell, "shell", "Audit MCA21 shell company conduits and circular siphoning loops", "symbol",
           's', "SYMBOL"},
          {CliCommandKind::Mca, "mca", "Audit MCA21 statutory filings, auditor resignations, and related-party loans",
           "symbol", 's', "SYMBOL"},
          {CliCommandKind::Gst, "gst", "Cross-examine P&L revenue growth against GST E-Way bills and power consumption",
           "symbol", 's', "SYMBOL"},
          {CliCommandKind::SmeIpo, "sme-ipo",
           "Forensically triage SME IPO prospectus for pre-IPO ballooning & operator traps", "company", 'c', "COMPANY"},
          {CliCommandKind::Credit, "credit",
           "Evaluate 12-month debt maturity cliff, interest coverage strain, and cash gap", "symbol", 's', "SYMBOL"},
          {CliCommandKind::Insider, "insider",
           "Track smart-money insider transactions, bulk deals, and promoter accumulation", "symbol", 's', "SYMBOL"},
          {CliCommandKind::MfOverlap, "mf-overlap",
           "Audit mutual fund portfolio overlap, closet indexing, and duplicate fee drag", "", 0, ""},
          {CliCommandKind::Technicals, "technicals",
           "Inspect technical indicators (RSI-14, MACD, Bollinger Bands, Moving Averages & Candlestick Patterns)",
           "symbol", 's', "SYMBOL"},
          {CliCommandKind::Scuttlebutt, "scuttlebutt",
           "Sub-Engine 17: Ground-Truth Scuttlebutt & On-Ground Due Diligence (CEO, Moat, Physical Network, "
           "Franchisee)",
           "symbol", 's', "SYMBOL"},
          {CliCommandKind::Mcp, "mcp", "Launch native stdio JSON-RPC MCP server for AI IDEs (Cursor, Windsurf, Claude)",
           "", 0, ""},
      }};
  return def;
}

CliParse parse_cli(const std::vector<std::string>& args) {
  const std::string prog = program_name(args);
  // Arguments are checked from index 1 before any other handling, so even "--help" fails when
  // another argument is not valid UTF-8. args[0] is handled instead by program_name.
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (!is_valid_utf8(args[i])) {
      return usage_error(prog, nullptr, "invalid UTF-8 was detected in one or more arguments");
    }
  }
  // No arguments gives a Cli without a command, which dispatch runs as the demo.
  if (args.size() <= 1) return Cli{};
  const std::string& first = args[1];
  if (first == "-h" || first == "--help") return print_main_help(prog);
  if (first == "-V" || first == "--version") {
    const CliDefinition& def = build_cli_command();
    write_stdout(std::string(def.name) + " " + std::string(def.version) + "\n");
    return CliExit{0};
  }
  if (first == "help") return parse_help_subcommand(prog, args, 2);
  if (first.size() > 1 && first[0] == '-') {
    // A lone "--" also gives an empty Cli. "--" followed by more arguments reports args[2], which
    // exists because there are more than two arguments. A bare "-" skips this branch and is
    // reported as an unrecognized subcommand.
    if (first == "--" && args.size() == 2) return Cli{};
    const std::string& shown = first == "--" ? args[2] : first;
    return usage_error(prog, nullptr, "unexpected argument '" + shown + "' found");
  }
  const SubcommandDef* s = find_subcommand(first);
  if (!s) return usage_error(prog, nullptr, "unrecognized subcommand '" + first + "'");
  // Parsing of the subcommand's arguments starts at index 2, right after its name.
  return parse_subcommand(prog, *s, args, 2);
}

}  // namespace talvorine
