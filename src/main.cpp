// The program's entry: reads the command line, then runs batch mode or starts the window.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "BatchMode.h"

#ifndef SKELVANE_VERSION
#define SKELVANE_VERSION "0.0.0"
#endif

namespace {

constexpr const char kUsage[] =
    "Usage:\n"
    "  skelvane                                   open the main window\n"
    "  skelvane REPORT                            open the main window with REPORT chosen\n"
    "  skelvane --batch [--home DIR] [--verbose] REPORT\n"
    "                                             convert REPORT without a window\n"
    "  skelvane --help | --version\n"
    "\n"
    "Batch mode writes the progress log to standard output, asks its questions on standard\n"
    "error and reads the answers from standard input, one per line. With --verbose the debug\n"
    "log goes to standard error. --home DIR takes the settings file and the two databases from\n"
    "DIR instead of the executable's directory.\n"
    "\n"
    "Exit status: 0 when the conversion is done, 1 when the report could not be opened, the\n"
    "script could not be created or the run was stopped, 2 for a usage error.\n";

int UsageError(const std::string& problem) {
  std::fprintf(stderr, "skelvane: %s (try 'skelvane --help')\n", problem.c_str());
  return 2;
}

struct CommandLine {
  bool batch = false;
  bool help = false;
  bool version = false;
  skelvane::BatchOptions options;
  std::vector<std::string> files;
};

// Returns false with *problem set when the arguments make no sense.
bool ParseCommandLine(int argc, char** argv, CommandLine* line, std::string* problem) {
  bool options_done = false;
  bool home_given = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (options_done || arg.empty() || arg[0] != '-' || arg == "-") {
      line->files.emplace_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "--batch") {
      line->batch = true;
    } else if (arg == "--verbose") {
      line->options.verbose = true;
    } else if (arg == "--help" || arg == "-h") {
      line->help = true;
    } else if (arg == "--version") {
      line->version = true;
    } else if (arg == "--home" || arg.rfind("--home=", 0) == 0) {
      if (arg == "--home") {
        if (i + 1 >= argc) {
          *problem = "--home needs a directory";
          return false;
        }
        line->options.home = argv[++i];
      } else {
        line->options.home = std::string(arg.substr(7));
      }
      if (line->options.home.empty()) {
        *problem = "--home needs a directory";
        return false;
      }
      home_given = true;
    } else {
      *problem = "unknown option " + std::string(arg);
      return false;
    }
  }
  if (line->help || line->version) return true;
  if (!line->batch && (home_given || line->options.verbose)) {
    *problem = "--home and --verbose belong to --batch";
    return false;
  }
  if (line->batch && line->files.size() != 1) {
    *problem = line->files.empty() ? "--batch needs a report" : "--batch takes one report";
    return false;
  }
  if (!line->batch && line->files.size() > 1) {
    *problem = "give at most one report";
    return false;
  }
  if (line->batch) line->options.report = line->files.front();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  std::string problem;
  if (!ParseCommandLine(argc, argv, &line, &problem)) return UsageError(problem);
  if (line.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (line.version) {
    std::puts("skelvane " SKELVANE_VERSION);
    return 0;
  }
  if (line.batch) return skelvane::RunBatch(line.options);
  std::fputs(
      "skelvane: the main window is not there yet; convert with "
      "'skelvane --batch [--home DIR] [--verbose] REPORT'\n",
      stderr);
  return 2;
}
