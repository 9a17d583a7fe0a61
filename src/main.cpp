// The program's entry: reads the command line, then runs batch mode or starts the window.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QIcon>

#include "BatchMode.h"
#include "support/FileSystem.h"
#include "ui/Debugfrm.h"
#include "ui/Mainform.h"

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
  bool unknown_option = false;  // set when parsing failed on an option it does not know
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
      line->unknown_option = true;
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

// True when the arguments ask for batch mode, help or the version: everything that runs without
// a display, and so before any Qt object exists.
bool WantsTerminal(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--") return false;
    if (arg == "--batch" || arg == "--help" || arg == "-h" || arg == "--version") return true;
  }
  return false;
}

// The window path. QApplication takes its own options (-platform, -style, ...) out of argv
// first; what is left is read like any other command line and may name the report.
int RunWindow(int argc, char** argv) {
#if defined(__linux__)
  // Without a display Qt gives up with a core dump; say what to do instead.
  bool platform_given = std::getenv("QT_QPA_PLATFORM") != nullptr;
  for (int i = 1; i < argc; ++i) platform_given |= std::string_view(argv[i]) == "-platform";
  if (!platform_given && std::getenv("DISPLAY") == nullptr &&
      std::getenv("WAYLAND_DISPLAY") == nullptr) {
    std::fputs(
        "skelvane: no display for the window; convert with "
        "'skelvane --batch [--home DIR] [--verbose] REPORT'\n",
        stderr);
    return 2;
  }
#endif
  QApplication app(argc, argv);
  QApplication::setApplicationName("skelvane");
  QApplication::setApplicationVersion(SKELVANE_VERSION);
  QApplication::setDesktopFileName("skelvane");
  QApplication::setWindowIcon(QIcon::fromTheme("skelvane"));
  CommandLine line;
  std::string problem;
  if (!ParseCommandLine(argc, argv, &line, &problem)) return UsageError(problem);
  skelvane::TMainFrm main_frm(line.files);
  skelvane::TDebugForm debug_form(&main_frm);
  main_frm.AttachDebugForm(&debug_form);
  main_frm.show();
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  skelvane::OpenClosedStandardStreams();  // before anything opens a file
  CommandLine line;
  std::string problem;
  bool parsed = ParseCommandLine(argc, argv, &line, &problem);
  if (!WantsTerminal(argc, argv)) {
    // An option unknown here may be one of Qt's, which only QApplication can tell; every other
    // mistake is reported before anything needs a display.
    if (!parsed && !line.unknown_option) return UsageError(problem);
    return RunWindow(argc, argv);
  }
  if (!parsed) return UsageError(problem);
  if (line.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (line.version) {
    std::puts("skelvane " SKELVANE_VERSION);
    return 0;
  }
  return skelvane::RunBatch(line.options);
}
