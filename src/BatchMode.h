// Batch mode: the conversion run on the terminal, without a window.
#pragma once

#include <string>

namespace skelvane {

struct BatchOptions {
  std::string home;  // where the settings file and the databases lie; empty: beside the executable
  bool verbose = false;  // the debug log goes to standard error
  std::string report;
};

// Converts options.report. Log lines go to standard output, prompts and (with verbose) the debug
// log to standard error, answers come from standard input. Returns the exit status: 0 when the
// run ended with "Done.", 3 when it did but a database could not be read or saved (the script was
// written; the answers were not kept), 1 when it could not open, could not create or was stopped.
int RunBatch(const BatchOptions& options);

}  // namespace skelvane
