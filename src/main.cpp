// The program's entry: reads the command line once, then prints help or the version, runs
// batch mode, or starts the window executable in this process's place. It links no window
// library, so everything but the window runs without Qt and without a display.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "BatchMode.h"
#include "CommandLine.h"
#include "LintMode.h"
#include "Startup.h"
#include "settings/Home.h"
#include "support/FileNames.h"
#include "support/FileSystem.h"

namespace {

int UsageError(const std::string& problem) {
  std::fprintf(stderr, "skelvane: %s\nTry 'skelvane --help' for more information.\n",
               problem.c_str());
  return 2;
}

// Flushes both standard streams and reports a write to either that failed. Returns status, or
// 1 when a write failed.
int FinishStandardStreams(int status) {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const char* reason = errno != 0 ? std::strerror(errno) : "write error";
    std::fprintf(stderr, "skelvane: standard output: %s\n", reason);
    status = 1;
  }
  errno = 0;
  if (std::fflush(stderr) != 0 || std::ferror(stderr)) status = 1;
  return status;
}

// Replaces this process with the window executable, with the same arguments. Returns only when
// that could not be done.
int StartWindow(char** argv, const std::string& launcher, const std::string& window) {
  std::string reason = skelvane::ReplaceWithWindow(window, launcher, argv);
  std::fprintf(stderr, "skelvane: %s: %s\n", window.c_str(), reason.c_str());
  return 1;
}

int Run(int argc, char** argv) {
  skelvane::CommandLine line;
  std::string problem;
  if (!skelvane::ParseCommandLine(argc, argv, &line, &problem)) return UsageError(problem);
  if (line.help) {
    std::string manual = skelvane::InstalledManual(skelvane::ExecutablePath());
    std::fputs(skelvane::HelpText(manual).c_str(), stdout);
    return FinishStandardStreams(0);
  }
  if (line.version) {
    std::fputs(skelvane::VersionText().c_str(), stdout);
    return FinishStandardStreams(0);
  }
  std::string launcher = skelvane::ExecutablePath();
  if (line.lint || line.check) {
    // These write nothing, so the home is only looked up, never made ready; before a first run
    // they read the settings that run will copy, and they say where their settings come from.
    std::string default_settings;
    skelvane::Startup look = skelvane::LookUpStartup(line.home, launcher, &default_settings);
    if (!look.refusal.empty()) {
      std::fprintf(stderr, "skelvane: %s\n", look.refusal.c_str());
      return FinishStandardStreams(2);
    }
    if (line.lint) {
      return FinishStandardStreams(skelvane::RunLint(look.home, default_settings, look.note));
    }
    skelvane::BatchOptions options;
    options.home = look.home;
    options.default_settings = default_settings;
    options.note = look.note;
    options.report = line.files.front();
    return FinishStandardStreams(skelvane::RunCheck(options));
  }
  if (!line.batch) {
    // The window is a package of its own; without it, or without a display, say what to do.
    std::string window = skelvane::WindowExecutable(launcher);
    const char* why = nullptr;
    if (launcher.empty()) {
      // Never a window executable from the current folder in its place.
      why = "the program's own place is unknown (no /proc/self/exe), so not its window";
    } else if (window.empty()) {
      why = "the window (skelvane-window) is not installed";
    } else if (!skelvane::HasDisplay(line.window_options)) {
      why = "no display for the window";
    }
    if (why != nullptr) {
      std::fprintf(stderr,
                   "skelvane: %s; convert with 'skelvane --batch [--home DIR] [--verbose] "
                   "REPORT'\n",
                   why);
      return 2;
    }
    return StartWindow(argv, launcher, window);
  }
  skelvane::Startup startup = skelvane::PrepareStartup(line.home, launcher);
  if (!startup.refusal.empty()) {
    std::fprintf(stderr, "skelvane: %s\n", startup.refusal.c_str());
    return FinishStandardStreams(2);
  }
  skelvane::BatchOptions options;
  options.home = startup.home;
  options.verbose = line.verbose;
  options.quiet = line.quiet;
  options.output = line.output;
  options.answers = line.answers;
  options.strict = line.strict;
  options.summary = line.summary;
  options.preview = line.preview;
  options.report = line.files.front();
  options.note = startup.note;
  return skelvane::RunBatch(options);
}

}  // namespace

int main(int argc, char** argv) {
  skelvane::OpenClosedStandardStreams();
  // A reader that goes away makes writes fail with EPIPE, which the end of the run reports,
  // instead of ending the process in the middle of its commit.
#if defined(SIGPIPE)
  std::signal(SIGPIPE, SIG_IGN);
#endif
#if defined(SIGXFSZ)
  // A script beyond the file-size limit is then a write that fails, reported as any other.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  try {
    std::vector<std::string> arguments = skelvane::ProgramArguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return Run(static_cast<int>(arguments.size()), pointers.data());
  } catch (const std::bad_alloc&) {
    // The files a run began and had not committed are discarded on the way here.
    std::fflush(stdout);
    std::fputs("skelvane: out of memory\n", stderr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "skelvane: %s\n", error.what());
  } catch (...) {
    std::fputs("skelvane: unexpected failure\n", stderr);
  }
  return 1;
}
