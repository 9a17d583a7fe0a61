/*
 * Turns the words of the command line into a CommandLine, refuses combinations that do not fit
 * together, and builds the help and version texts. One table of options drives both the parsing
 * and the help, so the two agree on names and on which options take a value. ParseCommandLine
 * clears the result, lets ParseArguments fill it word by word through the setters in the table,
 * and then checks the combinations on the finished result, so these checks do not depend on the
 * order in which the options were typed. The first problem found ends the parse with false and one
 * message in *problem, and *line may then be partly filled.
 */
#include "CommandLine.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#ifndef SKELVANE_VERSION
// Must be a string literal: VersionText joins it to its neighbours by literal concatenation, which
// a number or a variable would break.
#define SKELVANE_VERSION "0.0.0"
#endif

namespace skelvane {

namespace {

// One row per option. A new option is one row here and, when it needs one, a field in
// CommandLine; the parser and --help follow the table.
struct Option {
  std::string_view long_name;
  char short_name;              // 0 when the option has no short form
  // Parsing depends on this text as well as the help: a non-empty name makes the parser take the
  // rest of the word or the next word as the value.
  std::string_view value_name;  // empty when the option takes no value
  std::string_view help;        // lines after the first start with a line feed
  // A plain function pointer, so the lambdas in the table can capture nothing. An option without a
  // value is handed an empty string.
  void (*apply)(CommandLine& line, std::string value);
};

// The order of the rows is the order in --help. A new long name can make an abbreviation ambiguous
// that worked before: --ver already fits both verbose and version, while --verb fits one row.
const Option kOptions[] = {
    {"batch", 'b', "", "convert REPORT without a window",
     [](CommandLine& line, std::string) { line.batch = true; }},
    {"check", 0, "", "list every question a conversion of REPORT would ask, as a\n"
                     "tab-separated sheet on standard output; asks nothing and\n"
                     "writes no file",
     [](CommandLine& line, std::string) { line.check = true; }},
    {"lint", 0, "", "list the lines of both databases that a run ignores or that\n"
                    "never help, as FILE:LINE: REASON; changes nothing",
     [](CommandLine& line, std::string) { line.lint = true; }},
    {"answers", 0, "SHEET", "with --batch: take the answers of the filled-in sheet SHEET\n"
                            "before asking",
     [](CommandLine& line, std::string value) { line.answers = std::move(value); }},
    {"home", 0, "DIR", "take the settings file and the databases from DIR",
     [](CommandLine& line, std::string value) { line.home = std::move(value); }},
    {"output", 'o', "FILE", "with --batch: write the script to FILE instead of the name\n"
                            "the settings give",
     [](CommandLine& line, std::string value) { line.output = std::move(value); }},
    {"quiet", 'q', "", "with --batch: no progress log and no notes; warnings, errors\n"
                       "and questions are still shown",
     [](CommandLine& line, std::string) { line.quiet = true; }},
    {"strict", 0, "", "with --batch: end with exit status 5 when the check of the\n"
                       "script gives warnings or an answer names a library the\n"
                       "catalogue lacks (the files are written all the same)",
     [](CommandLine& line, std::string) { line.strict = true; }},
    {"preview", 0, "FILE", "with --batch: draw the placed board with its airwires as an\n"
                           "SVG picture in FILE",
     [](CommandLine& line, std::string value) { line.preview = std::move(value); }},
    {"summary", 0, "FILE", "with --batch: write a JSON summary of the run to FILE",
     [](CommandLine& line, std::string value) { line.summary = std::move(value); }},
    {"verbose", 'v', "", "with --batch: the debug log, and the full path of the\n"
                         "script written, to standard error",
     [](CommandLine& line, std::string) { line.verbose = true; }},
    {"help", 'h', "", "display this help and exit",
     [](CommandLine& line, std::string) { line.help = true; }},
    {"version", 'V', "", "output version information and exit",
     [](CommandLine& line, std::string) { line.version = true; }},
};

// Qt's own options, which the window's QApplication takes out of the command line itself.
struct WindowOption {
  std::string_view name;
  bool takes_value;
};

// These names start with one dash and are compared as whole words, before the word is read as a
// cluster of short options. So -qwindowtitle is not taken for -q and more letters, and -qv is
// still a cluster.
const WindowOption kWindowOptions[] = {
    {"-platform", true},   {"-platformpluginpath", true}, {"-platformtheme", true},
    {"-plugin", true},     {"-qwindowgeometry", true},    {"-qwindowicon", true},
    {"-qwindowtitle", true}, {"-session", true},          {"-style", true},
    {"-stylesheet", true}, {"-display", true},            {"-geometry", true},
    {"-reverse", false},   {"-widgetcount", false},       {"-nograb", false},
    {"-dograb", false},    {"-sync", false},
};

std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  quoted += text;
  quoted += '\'';
  return quoted;
}

// The option whose long name is name or begins with it, when exactly one does (an exact name
// always wins). Returns nullptr with *problem set otherwise.
const Option* FindLong(std::string_view name, std::string_view arg, std::string* problem) {
  std::vector<const Option*> matches;
  for (const Option& option : kOptions) {
    // The empty name, as in "--=x", is a prefix of all names. Leaving the loop here reports it as
    // unrecognized instead of listing the whole table as possibilities.
    if (name.empty()) break;
    // Returning at once lets an exact name win even when earlier rows were already collected as
    // prefix matches.
    if (option.long_name == name) return &option;
    if (option.long_name.substr(0, name.size()) == name) matches.push_back(&option);
  }
  if (matches.size() == 1) return matches.front();
  if (matches.empty()) {
    *problem = "unrecognized option " + Quoted(arg);
  } else {
    *problem = "option " + Quoted(arg) + " is ambiguous; possibilities:";
    // For --ver the message becomes: option '--ver' is ambiguous; possibilities: '--verbose'
    // '--version'.
    for (const Option* option : matches) {
      *problem += " '--";
      *problem += option->long_name;
      *problem += '\'';
    }
  }
  return nullptr;
}

const Option* FindShort(char name) {
  for (const Option& option : kOptions) {
    // Case matters: v is verbose and V is version. Rows without a short form hold 0 and are passed
    // over.
    if (option.short_name != 0 && option.short_name == name) return &option;
  }
  return nullptr;
}

// Takes Qt's option at argv[*i] (and its value) into window_options; false when it is none.
bool TakeWindowOption(int argc, char** argv, int* i, CommandLine* line) {
  std::string_view arg = argv[*i];
  for (const WindowOption& option : kWindowOptions) {
    // The size test comes first so that the index of the '=' stays inside the word. With
    // "-stylesheet=x", the row "-style" finds 's' at index 6 rather than '=', so the search goes
    // on to the row "-stylesheet".
    bool joined = option.takes_value && arg.size() > option.name.size() &&
                  arg.substr(0, option.name.size()) == option.name &&
                  arg[option.name.size()] == '=';
    if (arg != option.name && !joined) continue;
    line->window_options.emplace_back(arg);
    // Moving *i on keeps the caller's loop from reading the value as a report. "-style fusion"
    // leaves two entries and "-style=fusion" one; a name at the very end of the line is kept
    // without a value.
    if (option.takes_value && !joined && *i + 1 < argc) line->window_options.emplace_back(argv[++*i]);
    return true;
  }
  return false;
}

// Gives the option its value; an option that takes a value needs a non-empty one.
bool Apply(const Option& option, std::string value, CommandLine* line, std::string* problem) {
  // ParseCommandLine reads an empty string field as "not given", so an empty value, from --output=
  // or from an empty next word, has to be refused here or the option would vanish unnoticed.
  if (!option.value_name.empty() && value.empty()) {
    *problem = "option '--" + std::string(option.long_name) + "' needs a non-empty " +
               std::string(option.value_name);
    return false;
  }
  option.apply(*line, std::move(value));
  return true;
}

// Reads the options and operands, permuted as GNU programs do: options may follow operands,
// and everything after "--" is an operand. With POSIXLY_CORRECT set, as POSIX wants it: the
// first operand ends the options.
bool ParseArguments(int argc, char** argv, CommandLine* line, std::string* problem) {
  // Being set is enough, even to an empty value.
  const bool posix = std::getenv("POSIXLY_CORRECT") != nullptr;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // A lone "-" and an empty word are operands; ParseCommandLine later treats "-" as standard
    // input.
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      line->files.emplace_back(arg);
      // With POSIXLY_CORRECT, "report --batch" gives two operands and no option, which
      // ParseCommandLine then refuses as more than one report.
      options_done = options_done || posix;
    } else if (arg == "--") {
      options_done = true;
    } else if (arg[1] == '-') {
      std::size_t equals = arg.find('=');
      // For "--output=a.scr" equals is 8, so 6 characters from index 2 give "output". The first
      // two characters are dashes, so equals is at least 2 and the subtraction cannot wrap.
      // Without '=' the count is npos and the name runs to the end.
      std::string_view name = arg.substr(2, equals == std::string_view::npos ? equals : equals - 2);
      const Option* option = FindLong(name, arg, problem);
      if (option == nullptr) return false;
      // Messages from here on show the full name, even when the user typed an abbreviation.
      std::string shown = Quoted("--" + std::string(option->long_name));
      std::string value;
      if (option->value_name.empty()) {
        if (equals != std::string_view::npos) {
          *problem = "option " + shown + " doesn't allow an argument";
          return false;
        }
      } else if (equals != std::string_view::npos) {
        // The split is at the first '=', so a value may itself contain more of them.
        value = arg.substr(equals + 1);
      } else if (i + 1 < argc) {
        // The next word is taken as it stands, even with a leading dash; this is what lets
        // "--output -" name standard output.
        value = argv[++i];
      } else {
        *problem = "option " + shown + " requires an argument";
        return false;
      }
      if (!Apply(*option, std::move(value), line, problem)) return false;
    } else if (!TakeWindowOption(argc, argv, &i, line)) {
      // A cluster of short options: -bv, -ofile, -bo file.
      for (std::size_t k = 1; k < arg.size(); ++k) {
        const Option* option = FindShort(arg[k]);
        if (option == nullptr) {
          *problem = "invalid option -- " + Quoted(arg.substr(k, 1));
          return false;
        }
        std::string value;
        if (!option->value_name.empty()) {
          if (k + 1 < arg.size()) {
            // The rest of the word is the value: in -bofile, b is applied and then o gets "file".
            // Unlike in the long form, an '=' here is part of the value.
            value = arg.substr(k + 1);
          } else if (i + 1 < argc) {
            value = argv[++i];
          } else {
            *problem = "option requires an argument -- " + Quoted(arg.substr(k, 1));
            return false;
          }
          if (!Apply(*option, std::move(value), line, problem)) return false;
          // The value has used up the rest of the word or the word after it, so no letters of this
          // cluster are left to read.
          break;
        }
        option->apply(*line, std::move(value));
      }
    }
  }
  return true;
}

}  // namespace

bool ParseCommandLine(int argc, char** argv, CommandLine* line, std::string* problem) {
  *line = CommandLine();
  if (!ParseArguments(argc, argv, line, problem)) return false;
  // Help and version skip the checks of combinations below, but not the errors of the parse
  // itself: "--help --nope" still fails.
  if (line->help || line->version) return true;
  if ((line->check || line->lint) && line->batch) {
    *problem = line->check ? "--check and --batch do not go together"
                           : "--lint and --batch do not go together";
    return false;
  }
  if (line->check && line->lint) {
    *problem = "--check and --lint do not go together";
    return false;
  }
  // Qt's own options are the window's: any other mode would ignore them silently.
  if (!line->window_options.empty() && (line->batch || line->check || line->lint)) {
    *problem = "option " + Quoted(line->window_options.front()) + " belongs to the window";
    return false;
  }
  if (line->quiet && line->verbose) {
    *problem = "--quiet and --verbose do not go together";
    return false;
  }
  if (line->lint) {
    if (!line->files.empty()) {
      *problem = "--lint takes no report";
      return false;
    }
    return true;
  }
  // A run with --lint has returned by now, so this concerns the window and --check. A non-empty
  // string proves that its option was given, because Apply refuses empty values.
  if (!line->batch && (line->verbose || line->quiet || !line->output.empty() ||
                       !line->answers.empty() || line->strict || !line->summary.empty() ||
                       !line->preview.empty())) {
    *problem =
        "--verbose, --quiet, --output, --answers, --strict, --summary and --preview belong to "
        "--batch";
    return false;
  }
  if ((line->batch || line->check) && line->files.size() != 1) {
    std::string option = line->check ? "--check" : "--batch";
    *problem = line->files.empty() ? option + " needs a report" : option + " takes one report";
    return false;
  }
  // Only the window is left here, since --check with two reports was refused above; it may open
  // with no report at all.
  if (!line->batch && line->files.size() > 1) {
    *problem = "give at most one report";
    return false;
  }
  // A report from standard input has no name to make the script's from.
  if (!line->files.empty() && line->files.front() == "-") {
    if (!line->batch && !line->check) {
      *problem = "a report from standard input (-) is for --batch and --check";
      return false;
    }
    // --check is exempt because it writes no script and so needs no name for one.
    if (line->batch && line->output.empty()) {
      *problem =
          "a report from standard input (-) needs --output FILE, or -o - for standard output";
      return false;
    }
  }
  return true;
}

std::string HelpText(const std::string& manual) {
  std::string text =
      "Usage: skelvane [OPTION]... [REPORT]\n"
      "Turn the netlist report REPORT into a command script for a circuit-board layout\n"
      "editor. Without --batch the main window opens, with REPORT chosen when it exists.\n"
      "\n"
      "In batch mode the progress log goes to standard output, each question to standard\n"
      "error, and the answers are read from standard input, one per line. A REPORT of -\n"
      "is read from standard input (the answers then come only from --answers); an\n"
      "output FILE of - is standard output (the log then goes to standard error).\n"
      "\n";
  constexpr std::size_t kColumn = 24;
  for (const Option& option : kOptions) {
    // The six spaces are as wide as "  -b, ", which lines up the long names of all rows.
    std::string left = option.short_name != 0 ? std::string("  -") + option.short_name + ", "
                                              : std::string("      ");
    left += "--";
    left += option.long_name;
    if (!option.value_name.empty()) {
      left += '=';
      left += option.value_name;
    }
    // Keeps at least two spaces before the description. "      --answers=SHEET" is 21 characters
    // and is padded to 24; a left part of 30 would grow to 32 and push its first line past the
    // column, while its further lines stay at 24.
    left.resize(std::max(kColumn, left.size() + 2), ' ');
    std::string_view help = option.help;
    for (std::size_t start = 0; start <= help.size();) {
      // On the last line find gives npos, which min turns into the length of the text; start then
      // becomes one more than that length and the loop ends.
      std::size_t end = std::min(help.find('\n', start), help.size());
      text += left;
      text += help.substr(start, end - start);
      text += '\n';
      // Further lines of the same description get blanks in place of the option's name.
      left.assign(kColumn, ' ');
      start = end + 1;
    }
  }
  text +=
      "\n"
      "Exit status:\n"
      " 0  if the conversion is done, --check would ask nothing, or --lint found nothing,\n"
      " 1  if the report could not be opened, the script could not be created, the run\n"
      "    was stopped (end of input at a question), or --lint found lines to look at,\n"
      " 2  if the command line is wrong, a sheet of --answers holds an answer its prompt\n"
      "    would refuse, or the window is not installed or has no display,\n"
      " 3  if the script was written but the databases could not be saved,\n"
      " 4  if --check found questions to answer,\n"
      " 5  if --strict found warnings or libraries not in the catalogue.\n"
      "\n"
      "Files: the settings file SKELVANE.INI and the databases SKELVANE.ldf (the library of\n"
      "each package) and SKELVANE.pdf (the number of each named pin) lie in the home: the\n"
      "--home folder; else the program's own folder when it holds one of them; else\n"
      "$XDG_CONFIG_HOME/skelvane/ (~/.config/skelvane/), which a first run creates with a\n"
      "copy of the system-wide /etc/xdg/skelvane/SKELVANE.INI, or else of the installed\n"
      "share/skelvane/SKELVANE.INI. The script goes to the folder\n"
      "DestPath names, or the current folder. See skelvane(1) for the formats.\n";
  if (!manual.empty()) text += "\nThe full manual: " + manual + "\n";
  return text;
}

std::string VersionText() {
  return "skelvane " SKELVANE_VERSION
         "\n"
         "Copyright (c) 2026 The Skelvane developers\n"
         "License MIT: <https://opensource.org/licenses/MIT>\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace skelvane
