// The command line of both executables: the options, their parsing in the GNU manner (short
// options that combine, --opt=value, unique abbreviations, --), and the texts of --help and
// --version. Arguments are bytes and pass through undecoded.
#pragma once

#include <string>
#include <vector>

namespace skelvane {

struct CommandLine {
  bool batch = false;    // convert without a window
  bool verbose = false;  // the debug log and the script's full path on standard error
  bool quiet = false;    // no progress log and no notes
  bool help = false;
  bool version = false;
  bool check = false;    // print the resolution sheet of the report and change nothing
  bool lint = false;     // list the database lines a run ignores, and change nothing
  std::string answers;   // --answers SHEET; empty when not given
  std::string home;    // --home DIR; empty when not given
  std::string output;  // --output FILE; empty when not given
  bool strict = false;  // exit status 5 when the check of the script warns
  std::string summary;  // --summary FILE; empty when not given
  std::string preview;  // --preview FILE: the picture of the placed board; empty when not given
  std::vector<std::string> files;           // the operands: the report
  std::vector<std::string> window_options;  // Qt's own options (-platform X, ...), for the window
};

// Parses argv[1] to argv[argc - 1] into *line. Returns false with *problem set to a one-line
// message (without the program's name) on a usage error: an unknown, ambiguous or incomplete
// option, or options and reports that do not go together.
[[nodiscard]] bool ParseCommandLine(int argc, char** argv, CommandLine* line,
                                    std::string* problem);

// What --help and --version print, each ending with a line feed. The help names manual, the
// program's installed manual, when there is one.
std::string HelpText(const std::string& manual = {});
std::string VersionText();

}  // namespace skelvane
