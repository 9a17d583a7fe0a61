// Batch mode: the conversion run on the terminal, without a window.
#pragma once

#include <string>

namespace skelvane {

struct BatchOptions {
  std::string home;    // where the settings file and the databases lie; empty for the executable's
  bool verbose = false;  // the debug log and the script's full path go to standard error
  std::string output;  // the script's name instead of the one the settings give; empty for that
  std::string note;    // a line for standard error before the run (where the settings come from)
  std::string report;
};

// Converts options.report. Log lines go to standard output; the note, prompts and (with verbose)
// the debug log to standard error; answers come from standard input. Requires: nothing has been
// written to standard output or error yet (their buffers are set here). Returns the exit status:
// 0 when the run ended with "Done.", 1 when it could not open, could not create or was stopped.
// The caller flushes both streams and checks them.
int RunBatch(const BatchOptions& options);

}  // namespace skelvane
