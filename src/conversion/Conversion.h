// The conversion run that turns a netlist report into a layout-editor script: RunConversion is
// where to start reading.
#pragma once

#include <string>
#include <string_view>

namespace skelvane {

struct ConversionState;
class UserServices;

// Makes name the report to convert and logs "Input File : " + name (or state.InputShownAs, when
// set) when it is a regular file; otherwise clears the choice and returns false.
bool SelectInputFile(ConversionState& state, UserServices& services, const std::string& name);

// Whether a run that its user stops keeps the answers it has taken: asked of the services once
// per run (KeepAnswers), and only when there are answers to keep. A kept stop commits the
// databases with those answers, never the script.
bool KeepAnswersOfStop(ConversionState& state, UserServices& services);

enum class RunResult {
  kDone,     // the script and the databases are written
  kFailed,   // the input could not be opened or an output not created; nothing was written
  // the user stopped the run (at a prompt or by its stop flag), or the report changed during
  // it; nothing was written, or only the databases when the user kept the answers
  kStopped,
};

// Converts state.InputFileName. Progress goes to services.Log; the result says how it ended.
RunResult RunConversion(ConversionState& state, UserServices& services);

// Writes the lines of a template section, with %n and %N replaced by the output's base name and
// %% by %, up to the first missing or empty line.
void WriteTemplate(ConversionState& state, std::string_view section);

}  // namespace skelvane
