// The JSON summary of a batch run (--summary FILE): what was converted, what the script holds,
// what the check of the script found and which files were committed.
#pragma once

#include <cstdint>
#include <string>

namespace skelvane {

struct ConversionState;
enum class RunResult;

// What the batch layer knows of a run beyond its ConversionState.
struct RunFacts {
  RunResult result;
  int exit_status = 0;
  std::int64_t questions = 0;           // every question the run asked
  std::int64_t answers_from_sheet = 0;  // of those, the ones a resolution sheet answered
  // Set when the report came from standard input or the script went to standard output: "-"
  // stands for them instead of the temporary files they passed through.
  bool report_from_stdin = false;
  bool script_to_stdout = false;
};

// The summary as JSON text, ending with a line feed. Texts of the report and the script are code
// page 1252 bytes and are given as the characters they stand for.
std::string SummaryText(const ConversionState& state, const RunFacts& facts);

}  // namespace skelvane
