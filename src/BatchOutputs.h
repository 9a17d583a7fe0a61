// The outputs of a batch run that may go to standard output (the script, the summary and the
// preview picture): which of them go there, how they stand among the run's files, and how the
// summary and the picture are written.
#pragma once

#include <functional>
#include <string>

#include "conversion/RunFiles.h"

namespace skelvane {

struct BatchOptions;

// Takes each output of options that leads to standard output itself (/dev/stdout) as "-", which
// stands for standard output. Returns 0, or the exit status of a refused command line with the
// problem in *problem: 1 for a script that exists and is neither a regular file nor a folder (a
// device, a FIFO: a script is replaced as a whole, which such a file cannot be), 2 when more than
// one output would go to standard output.
int TakeOutputs(BatchOptions* options, std::string* problem);

// An output of the run for the check of its files, as the command line gave it (given) and as
// TakeOutputs took it (taken): standard output by its handle, shown as given ("-" as "standard
// output"), any other by its name.
RunFile OutputFile(const std::string& given, const std::string& taken, const char* role);

// Writes the text that make gives to standard output when path is "-", or else atomically to
// path. Returns false with the reason when it cannot.
[[nodiscard]] bool WriteText(const std::string& path, const std::function<std::string()>& make,
                             std::string* reason);

}  // namespace skelvane
