// Writes the shell completions and the manual page from the program's own
// command table and help texts, so that neither can drift from the command
// line: docgen <output folder>.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli.h"
#include "engine/analysis/seed_data.h"
#include "models/model_paths.h"
#include "platform/runtime.h"

namespace talvorine {
namespace {

const CliDefinition& def() { return build_cli_command(); }

std::string str(std::string_view s) { return std::string(s); }

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The subcommand names and `help`, as the help listing orders them.
std::string command_words() {
  std::string words;
  for (const SubcommandDef& s : def().subcommands) words += str(s.name) + " ";
  return words + "help";
}

std::string long_flag(const FlagDef& f) { return "--" + str(f.long_name); }
std::string short_flag(const FlagDef& f) { return std::string("-") + f.short_name; }

// ---- bash

std::string bash_completion() {
  const std::string fn = "_" + replace_all(str(def().name), "-", "_");
  std::string out = "# bash completion for " + str(def().name) + " (generated from its command table)\n";
  out += fn + "() {\n";
  out += "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n";
  out += "  local i j sub=\n";
  out += "  for ((i = 1; i < COMP_CWORD; i++)); do\n";
  out += "    case ${COMP_WORDS[i]} in -*) ;; *) sub=${COMP_WORDS[i]}; break ;; esac\n";
  out += "  done\n";
  out += "  local words=\n";
  out += "  case $sub in\n";
  out += "    '') if [[ $cur == -* ]]; then words='" + short_flag(kHelpFlag) + " " + long_flag(kHelpFlag) + " " +
         short_flag(kVersionFlag) + " " + long_flag(kVersionFlag) + "'; else words='" + command_words() +
         "'; fi ;;\n";
  out += "    help) ((COMP_CWORD == i + 1)) && words='" + command_words() + "' ;;\n";
  for (const SubcommandDef& s : def().subcommands) {
    out += "    " + str(s.name) + ")";
    const std::string help_words = short_flag(kHelpFlag) + " " + long_flag(kHelpFlag);
    if (s.option_long.empty()) {
      out += " words='" + help_words + "' ;;\n";
      continue;
    }
    const std::string shrt = std::string("-") + s.option_short, lng = "--" + str(s.option_long);
    // The option's value is free text: nothing to offer for it. Once the
    // option is given (bash splits "--symbol=X" at the "="), a second one
    // would be a usage error.
    out += "\n      case $prev in " + shrt + "|" + lng + ") COMPREPLY=(); return ;; esac\n";
    out += "      words='" + shrt + " " + lng + " " + help_words + "'\n";
    out += "      for ((j = i + 1; j < COMP_CWORD; j++)); do\n";
    out += "        case ${COMP_WORDS[j]} in " + shrt + "*|" + lng + ") words='" + help_words + "' ;; esac\n";
    out += "      done ;;\n";
  }
  out += "  esac\n";
  out += "  COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n";
  out += "}\n";
  out += "complete -F " + fn + " " + str(def().name) + "\n";
  return out;
}

// ---- zsh

// Text inside single quotes, as a zsh or fish word.
std::string sq(std::string_view s, bool fish) {
  return "'" + (fish ? replace_all(replace_all(str(s), "\\", "\\\\"), "'", "\\'") : replace_all(str(s), "'", "'\\''")) +
         "'";
}

// A description inside an _arguments [..] or a _describe "name:.." entry.
std::string zsh_text(std::string_view s) {
  return replace_all(replace_all(replace_all(str(s), "\\", "\\\\"), "[", "\\["), "]", "\\]");
}

// Brace expansion gives each spelling its own spec: '(- :)'{-h,--help}'[Print help]'.
std::string zsh_flag_spec(const FlagDef& f, std::string_view exclusions) {
  return sq(exclusions, false) + "{" + short_flag(f) + "," + long_flag(f) + "}" + sq("[" + zsh_text(f.help) + "]", false);
}

std::string zsh_completion() {
  const std::string name = str(def().name);
  std::string out = "#compdef " + name + "\n# zsh completion for " + name + " (generated from its command table)\n\n";
  out += "local -a commands\ncommands=(\n";
  for (const SubcommandDef& s : def().subcommands) {
    out += "  " + sq(str(s.name) + ":" + zsh_text(s.about), false) + "\n";
  }
  out += "  " + sq("help:" + zsh_text(kHelpSubcommandAbout), false) + "\n)\n\n";
  out += "local curcontext=$curcontext state line ret=1\n";
  out += "_arguments -C \\\n  " + zsh_flag_spec(kHelpFlag, "(- :)") + " \\\n  " +
         zsh_flag_spec(kVersionFlag, "(- :)") + " \\\n  '1: :->command' \\\n  '*:: :->args' && ret=0\n\n";
  out += "case $state in\n";
  out += "  command) _describe -t commands " + sq(name + " command", false) + " commands && ret=0 ;;\n";
  out += "  args)\n    case $words[1] in\n";
  out += "      help) ((CURRENT == 2)) && _describe -t commands command commands && ret=0 ;;\n";
  for (const SubcommandDef& s : def().subcommands) {
    out += "      " + str(s.name) + ") _arguments " + zsh_flag_spec(kHelpFlag, "(- *)");
    if (!s.option_long.empty()) {
      const std::string shrt = std::string("-") + s.option_short, lng = "--" + str(s.option_long);
      out += " '(" + shrt + " " + lng + ")'{" + shrt + "+," + lng + "=}'[" + str(s.option_long) + "]:" +
             str(s.value_name) + ":'";
    }
    out += " && ret=0 ;;\n";
  }
  out += "    esac ;;\nesac\nreturn ret\n";
  return out;
}

// ---- fish

std::string fish_completion() {
  const std::string name = str(def().name);
  const std::string c = "complete -c " + name;
  const std::string at = "__" + replace_all(name, "-", "_") + "_at";
  const std::string top = c + " -n __fish_use_subcommand";
  std::string out = "# fish completion for " + name + " (generated from its command table)\n";
  out += c + " -f\n\n";
  out += "# " + at + " SUBCOMMAND [PATTERN...]: whether the words before the cursor name\n"
         "# SUBCOMMAND (after the command's own flags) and no word after it matches one\n"
         "# of the regular expressions: those of an option already given, or any word\n"
         "# for the one argument of help.\n";
  out += "function " + at + "\n"
         "    set -l words (commandline -opc)\n"
         "    set -e words[1]\n"
         "    while set -q words[1]; and string match -q -- '-*' $words[1]\n"
         "        set -e words[1]\n"
         "    end\n"
         "    set -q words[1]; and test $words[1] = $argv[1]; or return 1\n"
         "    set -e words[1]\n"
         "    for pattern in $argv[2..-1]\n"
         "        string match -q -r -- $pattern $words; and return 1\n"
         "    end\n"
         "    return 0\n"
         "end\n\n";
  for (const SubcommandDef& s : def().subcommands) {
    out += top + " -a " + sq(s.name, true) + " -d " + sq(s.about, true) + "\n";
  }
  out += top + " -a help -d " + sq(kHelpSubcommandAbout, true) + "\n";
  for (const FlagDef* f : {&kHelpFlag, &kVersionFlag}) {
    out += top + " -s " + f->short_name + " -l " + str(f->long_name) + " -d " + sq(f->help, true) + "\n";
  }
  // help takes one subcommand name, help included, and nothing else (no option either).
  out += c + " -n " + sq(at + " help .; and not string match -q -- \"-*\" (commandline -ct)", true) + " -a " +
         sq(command_words(), true) + "\n";
  for (const SubcommandDef& s : def().subcommands) {
    const std::string cond = at + " " + str(s.name);
    if (!s.option_long.empty()) {
      // -s, -sVALUE, -s=VALUE, --symbol, --symbol=VALUE
      const std::string given = " '^-" + std::string(1, s.option_short) + "' '^--" + str(s.option_long) + "(=|$)'";
      // Its value is free text: -x, so that no file names are offered for it either.
      out += c + " -n " + sq(cond + given, true) + " -s " + s.option_short + " -l " + str(s.option_long) + " -x -d " +
             sq(s.value_name, true) + "\n";
    }
    out += c + " -n " + sq(cond, true) + " -s " + kHelpFlag.short_name + " -l " + str(kHelpFlag.long_name) + " -d " +
           sq(kHelpFlag.help, true) + "\n";
  }
  return out;
}

// ---- manual page

// Text safe in a roff line: backslashes escaped, hyphens as hyphens, and no
// control character at the start of a line.
std::string roff(std::string_view s) {
  std::string out = replace_all(str(s), "\\", "\\e");
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string roff_option(std::string_view s) { return replace_all(str(s), "-", "\\-"); }

// A literal name (an option, a file, a variable, the command) in bold or
// italics. The page turns hyphenation off (.nh), and its hyphens are \- ,
// at which no line is broken.
std::string bold(std::string_view s) { return "\\fB" + roff_option(s) + "\\fR"; }
std::string italic(std::string_view s) { return "\\fI" + roff_option(s) + "\\fR"; }

// A usage line in roff, with or without the program's name: names and
// options in bold, <VALUE> and [COMMAND] in italics.
std::string roff_usage(const SubcommandDef* s, bool with_program = true) {
  const std::string name = str(def().name);
  const std::string line = usage_line(name, s).substr(("Usage: " + name + " ").size());
  std::string out = with_program ? bold(name) : "";
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    const std::string word = line.substr(start, end - start);
    const bool value = word.front() == '<' || word.front() == '[';
    out += (out.empty() ? "" : " ") + (value ? italic(word) : bold(word));
    start = end + 1;
  }
  return out;
}

struct EnvVar {
  std::string name;
  std::string text;
};

// The symbols `analyze` accepts, as the engine seeds them: "TCS, INFY, ..., ITC".
std::string seed_symbols() {
  std::string out;
  for (const SeedStock& stock : kSeedStocks) out += (out.empty() ? "" : ", ") + bold(stock.symbol);
  return out;
}

std::string manual_page() {
  const std::string name = str(def().name);
  const std::string help = bold(flag_text(kHelpFlag));
  std::string out;
  out += ".\\\" Generated from the command table of " + name + "; do not edit.\n";
  out += ".TH TALVORINE\\-TERMINAL 1 \"\" \"" + name + " " + str(def().version) + "\" \"User Commands\"\n";
  // No word is hyphenated at a line end: most of this page is names to type.
  out += ".nh\n";
  out += ".SH NAME\n" + roff_option(name) + " \\- console research terminal for Indian equities\n";
  out += ".SH SYNOPSIS\n" + roff_usage(nullptr) + "\n";
  for (const SubcommandDef& s : def().subcommands) out += ".br\n" + roff_usage(&s) + "\n";
  out += ".br\n" + bold(name) + " " + bold("help") + " [" + italic("COMMAND") + "]\n";
  out += ".br\n" + bold(name) + " " + bold(flag_text(kVersionFlag)) + "\n";
  out += ".SH DESCRIPTION\n" + roff(def().about) + "\n.PP\n";
  out += "Each command prints a plain\\-text report on standard output and exits; " + bold("mcp") +
         " serves an MCP tool server over standard input and output. Without a command, the demonstration runs, as "
         "with " + bold("demo") + ". Everything the reports are computed from is built in: no command reads a file, "
         "apart from the local models below.\n.PP\n"
         "The program keeps no state between runs: it writes no files, and it sends nothing over the network (no "
         "command fetches anything).\n.PP\n" +
         bold("analyze") + " takes one of the 20 companies the engine holds, by its symbol, written exactly as here, "
         "in capitals: " + seed_symbols() + ". Any other text, lower case included, ends the run with status 1. " +
         bold("technicals") + " takes any symbol text.\n";
  out += ".SH COMMANDS\n";
  for (const SubcommandDef& s : def().subcommands) {
    // The tag names both spellings of the option: "analyze -s, --symbol <SYMBOL>".
    std::string tag = bold(s.name);
    if (!s.option_long.empty()) {
      tag += " " + bold(std::string("-") + s.option_short) + ", " + roff_usage(&s, false).substr(tag.size() + 1);
    }
    out += ".TP\n" + tag + "\n" + roff(s.about) + "\n";
  }
  out += ".TP\n" + bold("help") + " [" + italic("COMMAND") + "]\n" + roff(kHelpSubcommandAbout) + ". " +
         italic("COMMAND") + ": " + roff(kHelpSubcommandArgument) + " (a command above, or " + bold("help") +
         "); nothing else may follow " + bold("help") + ".\n";
  out += ".SH OPTIONS\n";
  out += ".TP\n" + help + "\n" + roff(kHelpFlag.help) + ": on the command and after every subcommand above. After " +
         bold("help") + " it is a usage error (" + bold(name + " help --help") + " exits with status 2); " +
         "for a command above, " + bold("help") + " " + italic("COMMAND") + " prints the same as " + italic("COMMAND") +
         " " + help + ".\n";
  out += ".TP\n" + bold(flag_text(kVersionFlag)) + "\n" + roff(kVersionFlag.help) + " (on the command only).\n";
  out += ".PP\nThe option of a subcommand is required and takes one value, given as " + bold("--symbol") + " " +
         italic("VALUE") + ", " + bold("--symbol=") + italic("VALUE") + ", " + bold("-s") + " " + italic("VALUE") +
         " or " + bold("-s") + italic("VALUE") + " (and so for " + bold("--company") + ").\n";
  const std::vector<EnvVar> env{
      {kModelRootVar, "The folder of the local models, when set and not empty; otherwise " + bold(kModelRoot) +
                          ", a folder of that name under the working directory."},
      {kWorkerThreadsVar,
       "The number of worker threads of the task runtime: a positive integer; any other value aborts at start-up. "
       "Default: the number of processors this process may run on."},
      {"CLICOLOR_FORCE", "Not " + bold("0") + ": reports are in colour, even when standard output is not a terminal."},
      {"NO_COLOR", "Set to any value (and " + bold("CLICOLOR_FORCE") + " not in force): no colour."},
      {"CLICOLOR", bold("0") + " (and neither variable above in force): no colour. Otherwise reports are in colour "
                   "only on a terminal."},
  };
  out += ".SH ENVIRONMENT\n";
  for (const EnvVar& v : env) out += ".TP\n" + bold(v.name) + "\n" + v.text + "\n";
  out += ".SH FILES\n";
  out += ".TP\n" + italic(str(kModelRoot) + "/qwen2-vl-2b/") + "\n"
         "The local language model, attached only when all four of " + italic("llmmodel.onnx") + ", " +
         italic("visionmodel.onnx") + ", " + italic("vision_encoder.onnx") + " and " + italic("tokenizer.json") +
         " exist. When " + italic("tokenizer.json") + " cannot be read or is not a valid tokenizer definition, " +
         italic("vocab.json") + " and " + italic("merges.txt") + " in the same folder are used in its place. " +
         italic("embed_q4.bin") + " and " + italic("embed_scales.bin") + " hold the token embeddings; when either is "
         "missing, every embedding is zero. Under the folder that " + bold(kModelRootVar) + " names, when it is set.\n";
  out += ".TP\n" + italic(str(kModelRoot) + "/bge_reranker/") + "\n"
         "The reranker: " + italic("model.onnx") + " and " + italic("tokenizer.json") + ".\n";
  out += ".TP\n" + italic("../lib/" + name + "/") + " (from the folder of the executable)\n"
         "The PDF reader module and the ONNX Runtime library, loaded only by the runs that need them.\n";
  out += ".SH EXIT STATUS\n";
  out += ".TP\n" + bold("0") + "\nSuccess, and after printing help or the version.\n";
  out += ".TP\n" + bold("1") + "\nThe run failed: an " + bold("Error:") + " line on standard error names the reason.\n";
  out += ".TP\n" + bold("2") + "\nA command\\-line error, reported on standard error with the usage line.\n";
  out += ".PP\nA violated internal invariant (for example a failed write to standard output) aborts the process "
         "with none of these statuses.\n";
  out += ".SH EXAMPLES\n.nf\n";
  out += roff_option(name) + " analyze \\-\\-symbol DIXON\n";
  out += roff_option(name) + " sme\\-ipo \\-c \"Acme Agro\"\n";
  out += ".fi\n";
  return out;
}

bool write(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
  f.close();
  if (!f) std::cerr << "docgen: cannot write " << path << "\n";
  return static_cast<bool>(f);
}

}  // namespace
}  // namespace talvorine

int main(int argc, char** argv) {
  using namespace talvorine;
  if (argc != 2) {
    std::cerr << "usage: docgen <output folder>\n";
    return 2;
  }
  const std::string dir = argv[1];
  const std::string name = std::string(def().name);
  const bool ok = write(dir + "/" + name + ".bash", bash_completion()) &&
                  write(dir + "/_" + name, zsh_completion()) && write(dir + "/" + name + ".fish", fish_completion()) &&
                  write(dir + "/" + name + ".1", manual_page());
  return ok ? 0 : 1;
}
